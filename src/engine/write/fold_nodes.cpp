// Folding a node that holds no key into a neighbour, so that no two nodes of a level need
// one separator path.
//
// A node whose own entries are only openers: the directories it opens go on in its right
// sibling, whose context prefix repeats the node's whole content byte for byte. The right
// sibling takes the openers (its first own position moves back over them) and the node is
// freed; position p of the node is position p of the right sibling.
//
// A node whose own entries are only closers: its left sibling ends with the directories the
// node's prefix re-opens still open, so the closers can follow there at its end, when they
// fit, and the node is freed; position p of the node's own entries moves to the end of the
// left sibling.
//
// Either way the sequence of entries is what it was, with one node fewer. Separators are left
// to the caller.
#include <cstring>

#include "engine/write/fold_nodes.h"
#include "engine/write/id_tracking.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

namespace {

// Whether every own entry of the node has the kind (and there is at least one).
bool OwnEntriesAre(const BlockBuffer* node, uint8_t kind) {
  if (node->first > node->used) {
    return false;
  }
  EntryShape shape{};
  for (int32_t p = node->first; p <= node->used; p = shape.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &shape) || shape.kind != kind) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool OpenersFoldIntoRight(OpenFileRecord* file, int32_t x) {
  if (x <= 2) {
    return false;  // the root and the leftmost leaf stay
  }
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr || node->prev == 0 || node->next == 0 || !OwnEntriesAre(node, kKindOpener)) {
    return false;
  }
  const int32_t used = node->used;
  const int16_t level = node->level;
  uint8_t content[kBlockDataSize];
  std::memcpy(content, node->Data(), static_cast<size_t>(used));
  BlockBuffer* right = WritableNode(file, node->next);
  return right != nullptr && right->level == level && right->first == used + 1 &&
         std::memcmp(right->Data(), content, static_cast<size_t>(used)) == 0;
}

bool FoldOpenersIntoRight(OpenFileRecord* file, int32_t x) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const int32_t r = node->next;
  const int16_t first = node->first;
  BlockBuffer* right = WritableNode(file, r);
  if (right == nullptr) {
    return false;
  }
  right->first = first;
  MarkDirty(right);
  MoveTracking(file, x, 0, r, 0);
  return FreeNode(file, x);
}

bool ClosersFoldIntoLeft(OpenFileRecord* file, int32_t x) {
  if (x <= 2) {
    return false;
  }
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr || node->prev == 0 || !OwnEntriesAre(node, kKindCloser)) {
    return false;
  }
  const int32_t closers = node->used - node->first + 1;
  const int16_t level = node->level;
  BlockBuffer* left = WritableNode(file, node->prev);
  return left != nullptr && left->level == level && left->used + closers <= kBlockDataSize;
}

bool FoldClosersIntoLeft(OpenFileRecord* file, int32_t x, int32_t* shift) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const int32_t l = node->prev;
  const int32_t first = node->first;
  const int32_t closers = node->used - first + 1;
  BlockBuffer* left = WritableNode(file, l);
  if (left == nullptr) {
    return false;
  }
  const int32_t end = left->used;
  std::memset(left->Data() + end, kCloser, static_cast<size_t>(closers));
  left->used = static_cast<int16_t>(end + closers);
  MarkDirty(left);
  MoveTracking(file, x, first - 1, l, end);
  *shift = end - (first - 1);
  return FreeNode(file, x);
}
