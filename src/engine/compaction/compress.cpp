// LocalCompress: used blocks at the end of the file move into free blocks nearer its
// start, and the file is cut after the last used block.
//
// Occupancy bitmap: one bit per block 0 .. n (n the highest block in use), bit b is bit
// (b mod 16) of the 16-bit word b / 16, set when block b is free. A node moves without
// copying its data: the cache buffer that holds it is renumbered and written at its new
// place, whose old content is never read (it is overwritten whole). The free list and the
// nodes that move are read beside the cache in large reads, the index levels (for the
// separators of the nodes that move, parent_map.h) one block at a time beside it
// (compaction_reads.h); what the cache holds wins.
//
// Every node that moves comes from a block the cut removes, so an id whose current entry
// lay in one has lost it (LosePositionsFrom); LocalNext, LocalPrev and LocalSetPtr then start
// again from the id's scope, lookups with a path start there anyway. Blocks 1 and 2 never
// move: no free block lies below 3.
#include "engine/compaction/compaction.h"
#include "engine/compaction/compaction_reads.h"
#include "engine/compaction/parent_map.h"
#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/progress_hooks.h"
#include "engine/read/lookup.h"
#include "engine/write/id_tracking.h"
#include "engine/write/separators.h"
#include "engine/write/write_common.h"

namespace {

// One bit per block 0 .. highest, in 16-bit words, from the engine's zeroed memory.
class Occupancy {
 public:
  explicit Occupancy(int32_t highest)
      : words_(static_cast<uint16_t*>(
            EngineAlloc(static_cast<uint32_t>((static_cast<uint32_t>(highest) / 16 + 1) * 2)))) {}
  ~Occupancy() { EngineFree(words_); }
  Occupancy(const Occupancy&) = delete;
  Occupancy& operator=(const Occupancy&) = delete;
  bool ok() const { return words_ != nullptr; }
  bool Free(int32_t b) const { return (words_[b / 16] >> (b % 16)) & 1; }
  void SetFree(int32_t b, bool free) {
    const uint16_t bit = static_cast<uint16_t>(1u << (b % 16));
    uint16_t& word = words_[b / 16];
    word = static_cast<uint16_t>(free ? word | bit : word & ~bit);
  }

 private:
  uint16_t* words_;
};

// The next free block above lo, stopping at hi; the next used block below hi, stopping at lo.
int32_t NextFreeAbove(const Occupancy& map, int32_t lo, int32_t hi) {
  do {
    ++lo;
  } while (lo < hi && !map.Free(lo));
  return lo;
}
int32_t NextUsedBelow(const Occupancy& map, int32_t hi, int32_t lo) {
  do {
    --hi;
  } while (hi > lo && map.Free(hi));
  return hi;
}

}  // namespace

bool MoveNode(OpenFileRecord* file, int32_t from, int32_t to, ParentMap* parents,
              MoveWindow* window) {
  BlockBuffer* node = WritableNode(file, from);
  if (node == nullptr) {
    return true;
  }
  const int32_t left = node->prev;
  const int32_t right = node->next;
  if (window != nullptr) {
    // A left neighbour just below is most often the next node to move: the window that
    // serves the moves to come is read from the block below this one. Other neighbours
    // only when it holds them.
    if (left < from && left > from - MoveWindow::kBlocks) {
      window->Bring(left, from - 1);
    } else {
      window->BringIfHeld(left);
    }
    window->BringIfHeld(right);
  }
  if (left != 0) {
    BlockBuffer* l = WritableNode(file, left);
    if (l == nullptr || l->next != from) {
      return true;
    }
  }
  if (right != 0) {
    BlockBuffer* r = WritableNode(file, right);
    if (r == nullptr || r->prev != from) {
      return true;
    }
  }
  const ParentMap::Outcome repointed =
      parents != nullptr ? parents->Repoint(from, to) : ParentMap::kUnknown;
  if (repointed == ParentMap::kRefused ||
      (repointed == ParentMap::kUnknown && !RepointSeparator(file, from, to))) {
    return true;
  }
  if (left != 0) {
    BlockBuffer* l = WritableNode(file, left);
    if (l == nullptr) {
      return true;
    }
    l->next = to;
    MarkDirty(l);
  }
  if (right != 0) {
    BlockBuffer* r = WritableNode(file, right);
    if (r == nullptr) {
      return true;
    }
    r->prev = to;
    MarkDirty(r);
  }
  // The node's buffer takes the target's number and is written there whole: a target that
  // is not cached is not read. A cached one (a block freed while its buffer stayed) takes the
  // node's old number, beyond the cut, where it is dropped or written in vain.
  if (BlockBuffer* target = FindCachedBlock(file, to)) {
    node = GetBlock(file, from);
    target = node == nullptr ? nullptr : GetBlock(file, to);
    if (target == nullptr) {
      MarkDamaged(file);
      return true;
    }
    SwapBlockNumbers(node, target);
  } else {
    node = GetBlock(file, from);
    if (node == nullptr) {
      MarkDamaged(file);
      return true;
    }
    RenumberBuffer(node, static_cast<uint32_t>(to));
  }
  MarkDirty(node);
  if (parents != nullptr) {
    parents->Moved(from, to, node);
  }
  return false;
}

OSErr CompressFile(EngineId id, ProgressHandle handle) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr) {
    return kErrDamaged;
  }
  OpenFileRecord* file = entry->file;
  BlockBuffer* root = WritableNode(file, 1);
  if (root == nullptr) {
    return kErrDamaged;
  }
  const int32_t head = root->prev;
  const int32_t n = root->next;
  if (head == 0) {
    return kNoErr;
  }
  if (n < 2 || static_cast<uint32_t>(n) > file->blockLimit) {
    MarkDamaged(file);
    return kErrDamaged;
  }
  Occupancy map(n);
  if (!map.ok()) {
    return kNoErr;  // no memory for the bitmap: nothing is moved
  }
  CallProgressSetRange(handle, 0);
  CallProgressSetPhase(handle, 284, 8);
  int32_t lo = n + 1;
  {
    FreeListReader links(file, n);
    for (int32_t b = head; b != 0;) {
      // A free block outside 3 .. n, or one met twice (a loop), is a damaged free list;
      // nothing has changed yet.
      if (b < 3 || b > n || map.Free(b)) {
        MarkDamaged(file);
        return kErrDamaged;
      }
      map.SetFree(b, true);
      lo = b < lo ? b : lo;
      (void)CallProgressStep(handle, 0);  // compaction shows progress; it never stops midway
      if (!links.Prev(b, &b)) {
        MarkDamaged(file);
        return kErrDamaged;
      }
    }
  }
  int32_t hi = n;
  while (hi > lo && map.Free(hi)) {
    --hi;
  }
  int32_t moves = 0;
  int32_t end = lo;  // where the moves end: every node moved comes from here or above
  for (int32_t i = lo, j = hi; j > i; end = i) {
    ++moves;
    i = NextFreeAbove(map, i, j);
    if (j > i) {
      j = NextUsedBelow(map, j, i);
    }
  }
  int32_t total = moves + 5;
  CallProgressSetRange(handle, total);
  CallProgressSetPhase(handle, 284, 7);
  OSErr result = kNoErr;
  int32_t newFree = 0;
  ParentMap parents(file, end - 1, hi);
  MoveWindow nodes(file, end);
  while (hi > lo) {
    nodes.Bring(hi, hi);
    if (MoveNode(file, hi, lo, &parents, &nodes)) {
      // A refused move: the nodes moved so far stay moved, the blocks still free between
      // lo and hi become the new free list, and the file ends after hi.
      result = kErrDamaged;
      int32_t previous = 0;
      for (int32_t b = lo; b < hi; ++b) {
        if (!map.Free(b)) {
          continue;
        }
        BlockBuffer* block = GetBlock(file, b);
        if (block == nullptr) {
          break;
        }
        block->prev = previous;
        MarkDirty(block);
        previous = b;
      }
      newFree = previous;
      lo = hi + 1;
      break;
    }
    map.SetFree(lo, false);
    map.SetFree(hi, true);
    lo = NextFreeAbove(map, lo, hi);
    if (hi > lo) {
      hi = NextUsedBelow(map, hi, lo);
    }
    --total;
    (void)CallProgressStep(handle, total);  // compaction shows progress; it never stops midway
  }
  root = GetBlock(file, 1);
  if (root == nullptr) {
    MarkDamaged(file);
    return kErrDamaged;
  }
  root->prev = newFree;
  root->next = lo - 1;
  MarkDirty(root);
  for (int32_t b = lo; b <= n; ++b) {
    if (BlockBuffer* cached = FindCachedBlock(file, b)) {
      DropBuffer(cached);
    }
  }
  LosePositionsFrom(file, lo);
  (void)CallProgressStep(handle, 0);  // compaction shows progress; it never stops midway
  const OSErr cut = SetFileLength(file, static_cast<uint32_t>(lo + 1) * kBlockSize);
  if (result != kNoErr) {
    MarkDamaged(file);  // a node that could not be moved is damage the caller must see
    return result;
  }
  return cut;
}

OSErr LocalCompress(EngineId id) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr) {
    return kErrDamaged;
  }
  if ((entry->file->flags & (kFileReadOnly | kFileOldLayout)) != 0) {
    return kNoErr;
  }
  // Nodes that an earlier version entered just after the directory closing at their start
  // are entered inside it first: every build compacts its outputs, which so come out as this
  // version writes them, and the blocks that takes are packed with the rest.
  if (!EnterClosedDirectoriesInside(entry->file)) {
    return kErrDamaged;
  }
  ProgressHandle handle = nullptr;
  CallProgressBegin(&handle, 0, 288);
  CallProgressSetText(handle, entry->file->spec);
  const OSErr result = CompressFile(id, handle);
  CallProgressEnd(&handle);
  return result;
}
