// Node splits and the growth of the tree at the root.
//
// A split moves the tail of a node (from an entry boundary) into a new right sibling. The
// new node begins with its context prefix: an opener for every directory still open at the
// split point, outermost first, so that it reads on its own from position 1. The root never
// splits: its content first moves into a new child and the root becomes one level higher
// with the single separator 00 04 <child> and the closer.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/tree_search.h"
#include "engine/write/id_tracking.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

namespace {

// A block that cannot be had once an insertion is under way (the file could not be
// extended although the blocks were counted before the search) may leave a split half done:
// the file is marked damaged so that nothing more is built on it.
int32_t AllocateForInsertion(OpenFileRecord* file) {
  const int32_t n = AllocateNode(file);
  if (n == 0) {
    MarkDamaged(file);
  }
  return n;
}

}  // namespace

bool GrowRoot(Cursor* cursor) {
  OpenFileRecord* file = cursor->file;
  const int32_t n = AllocateForInsertion(file);
  if (n == 0) {
    return false;
  }
  BlockBuffer* root = WritableNode(file, 1);
  BlockBuffer* child = root == nullptr ? nullptr : GetBlock(file, n);
  root = child == nullptr ? nullptr : GetBlock(file, 1);
  if (root == nullptr || root->level >= 0x7FFF) {
    MarkDamaged(file);
    return false;
  }
  std::memcpy(child->Data(), root->Data(), kBlockDataSize);
  child->level = root->level;
  child->first = root->first;
  child->used = root->used;
  child->prev = child->next = 0;
  MarkDirty(child);
  // Ids positioned in the root move with its content, except a scope at position 1 (the
  // owner's whole tree), which stays in the root.
  MoveTracking(file, 1, 1, n, 1);
  root->level = static_cast<int16_t>(root->level + 1);
  uint8_t* data = root->Data();
  std::memset(data, 0, kBlockDataSize);
  data[0] = 0x00;
  data[1] = 0x04;
  data[2] = static_cast<uint8_t>(n >> 24);
  data[3] = static_cast<uint8_t>(n >> 16);
  data[4] = static_cast<uint8_t>(n >> 8);
  data[5] = static_cast<uint8_t>(n);
  data[6] = kCloser;
  root->used = 7;
  MarkDirty(root);
  cursor->block = n;
  cursor->node = GetBlock(file, n);
  return cursor->node != nullptr;
}

int32_t SplitNode(Cursor* cursor) {
  OpenFileRecord* file = cursor->file;
  if (cursor->block == 1 && !GrowRoot(cursor)) {
    return 0;
  }
  // The prefix comes from the node as it is, before anything else is read.
  uint8_t prefix[256];
  {
    Cursor probe = *cursor;
    probe.node = WritableNode(file, cursor->block);
    probe.end = cursor->start;
    if (probe.node == nullptr || !ContextPath(&probe, prefix, kOpenerBase)) {
      MarkDamaged(file);
      return 0;
    }
  }
  const int32_t n = AllocateForInsertion(file);
  if (n == 0) {
    return 0;
  }
  const int32_t l = cursor->block;
  BlockBuffer* left = WritableNode(file, l);
  if (left == nullptr) {
    return 0;
  }
  const int32_t oldRight = left->next;
  if (oldRight != 0) {
    BlockBuffer* right = WritableNode(file, oldRight);
    if (right == nullptr) {
      return 0;
    }
    right->prev = n;
    MarkDirty(right);
  }
  left = WritableNode(file, l);
  BlockBuffer* fresh = left == nullptr ? nullptr : GetBlock(file, n);
  left = fresh == nullptr ? nullptr : GetBlock(file, l);
  if (left == nullptr) {
    MarkDamaged(file);
    return 0;
  }
  const int32_t start = cursor->start;
  const int32_t tail = left->used - start + 1;
  if (start < left->first || tail < 0 || prefix[0] + tail > kBlockDataSize) {
    MarkDamaged(file);
    return 0;
  }
  fresh->level = left->level;
  fresh->prev = l;
  fresh->next = oldRight;
  left->next = n;
  std::memset(fresh->Data(), 0, kBlockDataSize);
  std::memcpy(fresh->Data(), prefix + 1, prefix[0]);
  fresh->first = static_cast<int16_t>(prefix[0] + 1);
  std::memcpy(fresh->Data() + prefix[0], left->Data() + start - 1, static_cast<size_t>(tail));
  fresh->used = static_cast<int16_t>(fresh->first + tail - 1);
  MarkDirty(fresh);
  MoveTracking(file, l, start, n, fresh->first);
  std::memset(left->Data() + start - 1, 0, static_cast<size_t>(tail));
  left->used = static_cast<int16_t>(start - 1);
  MarkDirty(left);
  cursor->node = left;
  return n;
}
