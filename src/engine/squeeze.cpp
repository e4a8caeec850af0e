// LocalSqueeze: adjacent leaves merge wherever the right one's own entries fit completely
// after the left one's. The right leaf's context prefix is not copied: it re-opens exactly
// the directories open at the end of the left leaf. Only leaves merge; each merge removes
// one separator from the level above. Block 2 is always a left node and is never freed.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/lookup.h"
#include "engine/progress_hooks.h"
#include "engine/tree_write.h"

namespace {

// Returns the leaves freed; stops when the step hook answers stop (with progress) or on
// damage.
int32_t MergeRun(OpenFileRecord* file, bool withProgress, ProgressHandle handle) {
  int32_t count = 0;
  int32_t c = 2;
  BlockBuffer* first = WritableNode(file, 2);
  if (first == nullptr) {
    return 0;
  }
  int32_t x = first->next;
  for (uint32_t steps = 0; x != 0; ++steps) {
    if (steps > 2 * file->blockLimit + 2) {
      MarkDamaged(file);
      break;
    }
    if (withProgress && !CallProgressStep(handle, 0)) {
      break;
    }
    BlockBuffer* right = WritableNode(file, x);
    BlockBuffer* left = right == nullptr ? nullptr : WritableNode(file, c);
    right = left == nullptr ? nullptr : GetBlock(file, x);
    if (right == nullptr) {
      break;
    }
    if (right->level != 0 || left->level != 0 || right->prev != c) {
      MarkDamaged(file);
      break;
    }
    const int32_t m = right->used - right->first + 1;
    if (m > kBlockDataSize - left->used) {
      // A leaf that stays: one that begins with a closer and that an earlier version of the
      // engine entered outside the directory closing there is entered inside it now (by
      // LocalSqueeze only: the merge run of a failed allocation has no block to spare).
      if (withProgress &&
          (!EnterInsideClosedDirectory(file, x) || (right = WritableNode(file, x)) == nullptr)) {
        break;
      }
      if (right->level < 0) {  // its closers went to the end of the leaf before it
        left = WritableNode(file, c);
        x = left == nullptr ? 0 : left->next;
        continue;
      }
      c = x;
      x = right->next;
      continue;
    }
    std::memcpy(left->Data() + left->used, right->Data() + right->first - 1,
                static_cast<size_t>(m));
    MoveTracking(file, x, right->first - 1, c, left->used);
    left->used = static_cast<int16_t>(left->used + m);
    MarkDirty(left);
    MarkDirty(right);
    if (!RemoveSeparator(file, x) || !FreeNode(file, x)) {
      break;
    }
    ++count;
    left = WritableNode(file, c);
    if (left == nullptr) {
      break;
    }
    x = left->next;
  }
  return count;
}

// The first child named by an index node's own entries (0 when none).
int32_t FirstChild(const BlockBuffer* node) {
  EntryShape s{};
  for (int32_t p = node->first; p <= node->used; p = s.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &s)) {
      return 0;
    }
    if (s.kind == kKindData && s.valueLength == 4) {
      return ReadChildNumber(node->Data(), s.valuePosition);
    }
  }
  return 0;
}

// The index nodes below the root that begin with a closer and that an earlier version of the
// engine entered outside the directory closing there are entered inside it, level by level
// from the top (entering a node changes only the levels above it). Index nodes are few; the
// leaves are seen by the merge run.
void EnterIndexNodesInside(OpenFileRecord* file) {
  BlockBuffer* node = WritableNode(file, 1);
  int32_t leftmost = node == nullptr ? 0 : FirstChild(node);
  for (uint32_t levels = 0; leftmost != 0 && levels < 64; ++levels) {
    node = WritableNode(file, leftmost);
    if (node == nullptr || node->level < 1) {
      return;
    }
    const int32_t below = FirstChild(node);
    for (uint32_t steps = 0, b = static_cast<uint32_t>(leftmost); b != 0; ++steps) {
      node = steps <= file->blockLimit ? WritableNode(file, static_cast<int32_t>(b)) : nullptr;
      if (node == nullptr) {
        return;
      }
      const int32_t prev = node->prev;
      if (!EnterInsideClosedDirectory(file, static_cast<int32_t>(b)) ||
          (node = WritableNode(file, static_cast<int32_t>(b))) == nullptr) {
        return;
      }
      if (node->level < 0) {  // folded into its left sibling
        node = WritableNode(file, prev);
        if (node == nullptr) {
          return;
        }
      }
      b = static_cast<uint32_t>(node->next);
    }
    leftmost = below;
  }
}

}  // namespace

int32_t MergeLeaves(OpenFileRecord* file) {
  return MergeRun(file, false, nullptr);
}

int32_t LocalSqueeze(EngineId id) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr || (entry->file->flags & (kFileReadOnly | kFileOldLayout)) != 0) {
    return 0;
  }
  OpenFileRecord* file = entry->file;
  ProgressHandle handle = nullptr;
  CallProgressBegin(&handle, 1, 289);
  CallProgressSetText(handle, file->spec);
  // The index levels first: their walk reads index nodes only, and the merge run after it
  // leaves the leaves it freed in the cache for the compaction that usually follows.
  EnterIndexNodesInside(file);
  const int32_t count = IsDamaged(file) ? 0 : MergeRun(file, true, handle);
  CallProgressEnd(&handle);
  return count;
}
