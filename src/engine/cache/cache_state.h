// The block cache's process-wide state, shared by the files of the cache (lookup and
// transfers, set-up, flushing, the read-ahead window, the grown length, the write watch), and
// the functions only those files call one another through. Outside the cache only the
// engine's state record (engine_state.h), which holds this state, includes this.
#pragma once

#include <cstdint>

#include "engine/cache/block_cache.h"

// Writes of blocks first .. first + 63 of `file` noted since WatchWrites, bit i for block
// first + i.
struct WriteWatch {
  const OpenFileRecord* file = nullptr;
  int32_t first = 0;
  uint64_t written = 0;
};

struct CacheState {
  BlockBuffer** hash = nullptr;  // kHashBuckets chains
  BlockBuffer* records = nullptr;
  uint8_t* pool = nullptr;  // one 1024-byte slot per buffer
  int count = 0;
  int capacity = 0;
  BlockBuffer* newest = nullptr;  // in-use list
  BlockBuffer* oldest = nullptr;
  BlockBuffer* freeHead = nullptr;
  BlockBuffer* dirtyOldest = nullptr;
  BlockBuffer* dirtyNewest = nullptr;
  int dirtyCount = 0;
  uint32_t lastChange = 0;  // OSSeconds of the last change; 0 when all is written
  uint32_t busyStart = 0;
  BlockBuffer* idleLast = nullptr;  // the buffer the idle flush wrote last
  uint32_t blockWrites = 0;
  uint32_t changes = 0;  // CacheChangeCount; never reset, so a count taken once stays comparable
  SettingsReadHook readHook = nullptr;
  SettingsStoreHook storeHook = nullptr;
  // The read-ahead window of a file with kFileReadAhead: blocks aheadFirst .. aheadFirst +
  // aheadCount - 1 of the open that aheadFile and aheadSerial name.
  uint8_t* ahead = nullptr;
  const OpenFileRecord* aheadFile = nullptr;
  uint32_t aheadSerial = 0;
  int32_t aheadFirst = 0;
  int32_t aheadCount = 0;
  int32_t aheadLastMiss = 0;  // the block of the open's last miss
  WriteWatch watch;           // WatchWrites
};

// Empties every list and gives `count` zeroed records their slots, all on the free list.
void SetUpBuffers(int count);
// Writes a dirty buffer (each attempt that fails tells the hook 10199) and takes it off the
// dirty list whatever the outcome: a block that cannot be written after kTransferAttempts
// marks its file damaged rather than being retried forever.
void WriteAndUnlink(BlockBuffer* buffer);
// A file with kFileReadAhead: the block of the buffer copied from the file's read-ahead
// window, which a miss next to the one before fills first. False when the window does not
// serve the block (the plain read then takes it).
[[nodiscard]] bool ReadFromWindow(BlockBuffer* buffer);
// Block n inside the file as the engine sees it (blockLimit n), the file grown ahead on disk
// when it must be extended; false when the file cannot be extended to hold it.
[[nodiscard]] bool ExtendTo(OpenFileRecord* file, uint32_t n);
// Notes the write of the buffer's block when the write watch covers it.
void NoteWatchedWrite(const BlockBuffer* buffer);
