// LocalSqueeze: adjacent leaves merge wherever the right one's own entries fit completely
// after the left one's. The right leaf's context prefix is not copied: it re-opens exactly
// the directories open at the end of the left leaf. Only leaves merge; each merge removes
// one separator from the level above. Block 2 is always a left node and is never freed.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/progress_hooks.h"
#include "engine/read/lookup.h"
#include "engine/write/id_tracking.h"
#include "engine/write/separators.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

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
  const int32_t count = MergeRun(file, true, handle);
  CallProgressEnd(&handle);
  return count;
}
