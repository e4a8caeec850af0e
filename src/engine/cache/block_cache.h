// The block cache: every block of every open database passes through one process-wide pool
// of 1024-byte slots.
//
// The folder cache/ holds the cache and the file length it keeps:
//   block_cache.h     this header, the one the rest of the engine includes
//   block_cache.cpp   lookup, eviction and the block transfers with their retries
//   cache_state.h     the cache's state and what its files share (no one else includes it)
//   cache_setup.cpp   the initial and the sized cache, growth by one buffer, disposal
//   cache_flush.cpp   flushing one file or all, the idle flush, the close's cut and flush
//   read_ahead.cpp    the read-ahead window of a read-only file walked in block order
//   grown_length.cpp  the accepted block range, the grow-ahead of new blocks and its cut
//   write_watch.cpp   the write watch that tells a copy read beside the cache is stale
//   old_layout.*      the conversion of the old 512-byte blocks as they are read
//
// Block n of the current layout lies at file offset (n + 1) * 1024: a 14-byte header and a
// 1010-byte data area. Header fields, big-endian on disk, native in a buffer:
//   offset  0 int16 level   0 leaf, >0 index node (height), -1 free block
//   offset  2 int32 prev    left sibling (root: head of the free list)
//   offset  6 int32 next    right sibling (root: highest block in use)
//   offset 10 int16 first   position of the first own entry
//   offset 12 int16 used    position of the last used data byte (0..1010)
// Positions count from 1: position p is Data()[p - 1]. Files of the old layout are read as
// 512-byte blocks and converted (old_layout.h); they are never written.
//
// A buffer returned by GetBlock or NewBlock stays valid only until the next cache operation
// that may take a buffer for another block: there is no pinning. Dirty buffers are written in
// the order of their first change, each once.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

inline constexpr int kBlockSize = 1024;
inline constexpr int kBlockHeaderSize = 14;
inline constexpr int kBlockDataSize = 1010;
inline constexpr int kOldBlockSize = 512;
inline constexpr int kOldBlockHeaderSize = 10;
inline constexpr int kOldBlockDataSize = 502;
inline constexpr int kHeaderSize = 2048;            // the database header before block 1
inline constexpr uint32_t kBufferReckoning = 1124;  // a slot and its record
inline constexpr int kInitialBuffers = 14;
inline constexpr int kHashBuckets = 2048;
// A failed block read or write is tried this many times in all before it is given up.
inline constexpr int kTransferAttempts = 3;
// Block numbers are allocated up to this one, and a file is never grown beyond it.
inline constexpr int32_t kHighestBlock = 2097149;

struct BlockBuffer {
  BlockBuffer* newer;  // in-use list (most recent first); also chains the free list
  BlockBuffer* older;
  BlockBuffer* hashNext;
  BlockBuffer* dirtyOlder;  // dirty list, oldest first
  BlockBuffer* dirtyNewer;
  OpenFileRecord* file;  // null for a free buffer
  int16_t level;
  int32_t prev;
  int32_t next;
  int16_t first;
  int16_t used;
  uint32_t blockNumber;
  uint8_t* image;  // the 1024-byte slot; the header is encoded there only during transfers
  bool dirty;

  uint8_t* Data() { return image + kBlockHeaderSize; }
  const uint8_t* Data() const { return image + kBlockHeaderSize; }
};

// The buffer of block n, read when not cached; it becomes the most recently used. Null when
// n is 0 (hook 10207) or outside the file (damaged), when no buffer can be had (10208), or
// when the read failed kTransferAttempts times (10198 each time; the file is then damaged).
[[nodiscard]] BlockBuffer* GetBlock(OpenFileRecord* file, int32_t n);
// The lookup of GetBlock without reading.
[[nodiscard]] BlockBuffer* FindCachedBlock(OpenFileRecord* file, int32_t n);
// A zeroed, dirty buffer for block n, the file's length (n + 2) * 1024 bytes as far as the
// engine is concerned: on disk it may be grown further ahead (see TrimGrownLength). Null
// when the file cannot be extended or no buffer can be had (10209).
[[nodiscard]] BlockBuffer* NewBlock(OpenFileRecord* file, int32_t n);
// After every change of a buffer's header fields or data. Read-only files are never dirty.
void MarkDirty(BlockBuffer* buffer);
// Removes the buffer from the cache without writing it.
void DropBuffer(BlockBuffer* buffer);
// Exchanges the block numbers of two cached buffers of one file (compaction).
void SwapBlockNumbers(BlockBuffer* a, BlockBuffer* b);
// Gives a cached buffer the number of another block of its file, whose old content is then
// never read (compaction: a node moves into a free block it overwrites whole). REQUIRES: that
// block is not cached.
void RenumberBuffer(BlockBuffer* buffer, uint32_t n);
// GetBlock with the block's 1024 bytes as the file holds them already at hand (read beside
// the cache): no read is made for a block that is not cached.
[[nodiscard]] BlockBuffer* GetBlockFromImage(OpenFileRecord* file, int32_t n, const uint8_t* image);
// Writes of blocks first .. first + 63 of the file are noted from now on, one bit each in
// WatchedWrites() (bit i: block first + i), so that a copy of them read beside the cache is
// known to be stale. One watch at a time; a new one replaces it.
void WatchWrites(const OpenFileRecord* file, int32_t first);
uint64_t WatchedWrites();
void FlushAllBlocks();
void FlushFileBlocks(OpenFileRecord* file);
void DropFileBlocks(OpenFileRecord* file);
// Records a change for the idle flush.
void MarkActivity();
// Sets the file's length and the range of block numbers the cache accepts for it (blocks
// whose end lies within the new length). Compaction cuts files through this.
[[nodiscard]] OSErr SetFileLength(OpenFileRecord* file, uint32_t bytes);
// The range of accepted block numbers for a file of `bytes` bytes in its layout.
void SetBlockLimitFromLength(OpenFileRecord* file, uint32_t bytes);
// Cuts what NewBlock grew ahead, so that the file on disk is (blockLimit + 2) * 1024 bytes
// again, as if it had been extended one block at a time. Every flush and close comes here;
// a cut that fails leaves the file longer until a later flush or the close cuts it. False
// when the file is still longer than its blocks.
[[nodiscard]] bool TrimGrownLength(OpenFileRecord* file);
// The cut of the close (LocalClose, DisposeVORM): nothing comes after it to make a failed cut
// good, and the unused blocks it leaves would read as blocks neither used nor free, so a cut
// that fails is told as a failed block write (10199) and marks the file damaged.
void TrimGrownLengthAtClose(OpenFileRecord* file);
// Forces the file's written blocks to the medium (OSFlushFile). A flush the platform refuses
// may have lost blocks that the cache already counts as written, so it is told to the failure
// hook as a failed block write is (10199) and the file is marked damaged: the copy cannot be
// trusted, whatever a read through the platform's buffers still shows. False then.
[[nodiscard]] bool FlushToMedium(OpenFileRecord* file);
// Closes the file's handle (OSClose) and sets it to kInvalidHandle. A close that fails on a
// file that was written is taken as a flush that failed (the platform may write back at the
// close); on a read-only file it loses nothing. False when it failed.
[[nodiscard]] bool CloseFileHandle(OpenFileRecord* file);

// For tests and diagnostics.
int CacheBufferCount();
int CacheDirtyCount();
// The block numbers on the dirty list, oldest first (at most `max`); the count.
int DirtyBlockOrder(uint32_t* numbers, int max);
// Block writes made since the cache was set up.
uint32_t CacheBlockWrites();
// Changes to cached blocks since the process began: every MarkDirty call (also on a buffer
// already dirty), every dirty buffer dropped unwritten, every renumbering. Equal counts mean
// no cached block changed in between.
uint32_t CacheChangeCount();
