// Reads of compaction beside the block cache: the walks over the free list and the index
// levels look at many blocks once, and reading them through the 29 buffers would evict the
// nodes the moves need (and write dirty ones early). A block held in the cache, dirty or not,
// is newer than the file and always answers; any other block is read from the file, where
// it is current because a block leaves the cache only after it was written.
#pragma once

#include <cstdint>

#include "engine/cache/block_cache.h"

// A node as the walks see it: header fields and the data area.
struct PeekedNode {
  int16_t level;
  int32_t prev;
  int32_t next;
  int16_t first;
  int16_t used;
  uint8_t data[kBlockDataSize];
};

// Block n (1 .. the file's block limit) from the cache or one plain read. False when the read
// fails; nothing is reported and the file is not marked damaged: the caller then goes the
// way that reads through the cache, which does both.
[[nodiscard]] bool PeekNode(OpenFileRecord* file, int32_t n, PeekedNode* node);

// The prev fields (the free list's links) of blocks 1 .. highest, read kChunkBlocks blocks at
// a time: a free list runs in any order over the whole file, so a chunk once read gives the
// links of all its blocks. Only what is not cached is read, and a chunk is read again when
// the cache wrote anything since (a block dirty at the read may have been written and
// evicted since: the file then holds its newer bytes).
class FreeListReader {
 public:
  static constexpr int32_t kChunkBlocks = 256;

  FreeListReader(OpenFileRecord* file, int32_t highest);
  ~FreeListReader();
  FreeListReader(const FreeListReader&) = delete;
  FreeListReader& operator=(const FreeListReader&) = delete;

  // The prev field of block b (1 <= b <= highest); false when the block cannot be had. A
  // chunk that cannot be read (no memory, a failed or short read) leaves its blocks to
  // GetBlock, with its retries, hooks and damage marking.
  [[nodiscard]] bool Prev(int32_t b, int32_t* prev);

 private:
  [[nodiscard]] bool LoadChunk(int32_t chunk);

  OpenFileRecord* file_;
  int32_t highest_;
  int32_t* links_;         // per block 0 .. highest: its prev field where its chunk is loaded
  uint8_t* chunkState_;    // per chunk: 0 not read, 1 read, 2 unreadable
  uint8_t* chunk_;         // the bytes of one chunk while it is decoded
  uint32_t writesAtLoad_;  // CacheBlockWrites() when the loaded chunks were read
};

// The nodes compaction moves, from the highest used block downwards: read kBlocks blocks at a
// time beside the cache and handed to it one by one as each moves, so that a move does not
// read its node on its own. A copy is used only while the cache has not written that block
// since the read (WatchWrites); a cached block is left as it is.
class MoveWindow {
 public:
  static constexpr int32_t kBlocks = 64;

  // No block below `lowest` is read.
  MoveWindow(OpenFileRecord* file, int32_t lowest);
  ~MoveWindow();
  MoveWindow(const MoveWindow&) = delete;
  MoveWindow& operator=(const MoveWindow&) = delete;

  // Puts block n in the cache from the window where it can (reading the kBlocks blocks that
  // end at `top`, n or above, when the window does not hold it); otherwise the move reads it.
  void Bring(int32_t n, int32_t top);
  // The same for a block the window may hold already (a neighbour of the node that moves),
  // without reading another window.
  void BringIfHeld(int32_t n);

 private:
  OpenFileRecord* file_;
  int32_t lowest_;
  uint8_t* blocks_;
  int32_t first_;
  int32_t count_;
};
