// The block cache's process-wide state, shared by the files of the cache (lookup and
// transfers, set-up, flushing). Nothing outside the cache includes this.
#pragma once

#include <cstdint>

#include "engine/cache/block_cache.h"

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
};

CacheState& Cache();

// Empties every list and gives `count` zeroed records their slots, all on the free list.
void SetUpBuffers(int count);
// Writes a dirty buffer (each attempt that fails tells the hook 10199) and takes it off the
// dirty list whatever the outcome: a block that cannot be written after kTransferAttempts
// marks its file damaged rather than being retried forever.
void WriteAndUnlink(BlockBuffer* buffer);
