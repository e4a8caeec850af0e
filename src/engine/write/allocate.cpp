// Block allocation and the free list.
//
// The root's prev field heads the free list, its next field is the highest block in use.
// A new node takes the head of the free list, else block next + 1 (the file grows to
// (n + 2) * 1024 bytes), never beyond kHighestBlock.
#include <cstring>

#include "engine/cache/block_cache.h"
#include "engine/engine_failure.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/tree_write.h"
#include "engine/write/write_common.h"

namespace {

// One attempt: the head of the free list, or a new block at the end of the file.
int32_t TryAllocate(OpenFileRecord* file) {
  BlockBuffer* root = WritableNode(file, 1);
  if (root == nullptr) {
    return 0;
  }
  const int32_t head = root->prev;
  const int32_t highest = root->next;
  if (head != 0) {
    // A free block lies above the two fixed blocks and inside the file; anything else is a
    // damaged free list, and taking it would overwrite a node or write outside the file.
    if (head < 3 || head > highest || static_cast<uint32_t>(head) > file->blockLimit) {
      MarkDamaged(file);
      return 0;
    }
    BlockBuffer* block = GetBlock(file, head);
    if (block == nullptr) {
      MarkDamaged(file);
      return 0;
    }
    const int32_t following = block->prev;
    // The block's old bytes are cleared so that what lies past a node's used bytes is
    // always zero, as in blocks made new.
    block->level = 0;
    block->prev = block->next = 0;
    block->first = 1;
    block->used = 0;
    std::memset(block->Data(), 0, kBlockDataSize);
    MarkDirty(block);
    root = GetBlock(file, 1);
    root->prev = following;
    MarkDirty(root);
    return head;
  }
  if (highest < 2 || static_cast<uint32_t>(highest) > file->blockLimit) {
    MarkDamaged(file);
    return 0;
  }
  if (highest >= kHighestBlock) {
    return 0;
  }
  BlockBuffer* block = NewBlock(file, highest + 1);
  if (block == nullptr) {
    return 0;
  }
  block->first = 1;
  MarkDirty(block);
  root = GetBlock(file, 1);
  if (root == nullptr) {
    MarkDamaged(file);
    return 0;
  }
  root->next = highest + 1;
  MarkDirty(root);
  return highest + 1;
}

// Free blocks that could be taken, counted up to `wanted`.
int32_t AvailableBlocks(OpenFileRecord* file, int32_t wanted) {
  BlockBuffer* root = WritableNode(file, 1);
  if (root == nullptr) {
    return 0;
  }
  const int32_t highest = root->next;
  if (highest < 2 || highest > kHighestBlock || static_cast<uint32_t>(highest) > file->blockLimit) {
    MarkDamaged(file);  // the highest block lies outside the file
    return 0;
  }
  int32_t count = kHighestBlock - highest;
  int32_t b = root->prev;
  for (int32_t steps = 0; b != 0 && count < wanted && steps < wanted; ++steps) {
    if (b < 3 || b > highest) {
      MarkDamaged(file);
      return 0;
    }
    ++count;
    BlockBuffer* block = GetBlock(file, b);
    if (block == nullptr) {
      MarkDamaged(file);
      return 0;
    }
    b = block->prev;
  }
  return count;
}

int32_t BlocksAnInsertMayNeed(OpenFileRecord* file) {
  BlockBuffer* root = WritableNode(file, 1);
  if (root == nullptr) {
    return 0;
  }
  // At most three splits per level (the closer rule and two splits for the entry), every
  // level, and one more block when the root grows.
  return 3 * (root->level + 2) + 1;
}

}  // namespace

int32_t AllocateNode(OpenFileRecord* file) {
  int32_t block = TryAllocate(file);
  if (block != 0 || IsDamaged(file)) {
    return block;
  }
  // Writing everything back may let the file be extended after all. The leaf merge that
  // could free blocks is not run here: it moves entries under the insertion in progress.
  // LocalPut and LocalDelete run it before they search (EnoughBlocksForInsert).
  LocalFlushBuffers();
  file->flags |= kFileMergeShort;
  block = TryAllocate(file);
  if (block == 0) {
    ReportFailure(file, kHookNoBlock);
  }
  return block;
}

// An insertion that could not get its blocks does not start, so that none is left half done:
// the blocks it may need are counted before the search; when they are not there even after
// the flush, the merge and the retry, the failure hook gets 10200 and the put (or delete)
// changes nothing.
bool EnoughBlocksForInsert(OpenFileRecord* file) {
  const int32_t wanted = BlocksAnInsertMayNeed(file);
  if (IsDamaged(file)) {
    return false;
  }
  if (AvailableBlocks(file, wanted) >= wanted) {
    return true;
  }
  // The allocation retry, at a point where no insertion is under way: write everything,
  // merge the leaves, and remember whether the merge gave back much.
  LocalFlushBuffers();
  const int32_t freed = MergeLeaves(file);
  if (freed < 16) {
    file->flags |= kFileMergeShort;
  } else {
    file->flags &= static_cast<uint8_t>(~kFileMergeShort);
  }
  if (!IsDamaged(file) && AvailableBlocks(file, wanted) >= wanted) {
    return true;
  }
  ReportFailure(file, kHookNoBlock);
  return false;
}

bool FreeNode(OpenFileRecord* file, int32_t n) {
  // The two fixed blocks are never freed: block 2 stays the leftmost leaf for good.
  if (n <= 2) {
    MarkDamaged(file);
    return false;
  }
  BlockBuffer* node = WritableNode(file, n);
  if (node == nullptr) {
    return false;
  }
  const int32_t left = node->prev;
  const int32_t right = node->next;
  if (left != 0) {
    BlockBuffer* l = WritableNode(file, left);
    if (l == nullptr) {
      return false;
    }
    l->next = right;
    MarkDirty(l);
  }
  if (right != 0) {
    BlockBuffer* r = WritableNode(file, right);
    if (r == nullptr) {
      return false;
    }
    r->prev = left;
    MarkDirty(r);
  }
  BlockBuffer* root = WritableNode(file, 1);
  if (root == nullptr) {
    return false;
  }
  const int32_t head = root->prev;
  root->prev = n;
  MarkDirty(root);
  node = GetBlock(file, n);
  if (node == nullptr) {
    MarkDamaged(file);
    return false;
  }
  node->level = -1;
  node->next = 0;
  node->prev = head;
  node->first = 0;
  node->used = 0;
  MarkDirty(node);
  return true;
}
