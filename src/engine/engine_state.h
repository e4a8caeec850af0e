// The engine's process-wide state in one record: the block cache (with its read-ahead window
// and write watch), the id table, the last leaf of a Put, the depth of nested writes, the
// failure and progress hooks, and the value buffers of copies and big values. The engine is
// single-threaded and every file of it works on this one record; gathering it here shows all
// that a process carries between calls, and lets start-up and shutdown set it back in one
// place (ResetEngineState) rather than field by field in each part.
//
// The record is constant-initialised (constinit), so it is ready before any code runs and a
// reference through it costs what a static of its own would: one address known at link time.
#pragma once

#include <cstdint>

#include "engine/cache/cache_state.h"
#include "engine/id_table.h"
#include "engine/read/last_leaf_state.h"
#include "engine/vorm.h"

// The failure hook in place until the host installs one, and after it installs null.
void IgnoreFailure(OpenFileRecord* file, int16_t code);

struct EngineState {
  CacheState cache;
  IdTableState ids;
  LastLeafState lastLeaf;
  // Insertion and deletion call each other once per index level; this bounds the nesting
  // (WriteDepthGuard).
  int writeDepth = 0;
  FailureHook failureHook = IgnoreFailure;
  const ProgressHooks* progressHooks = nullptr;
  // One buffer serves every level of a copy: a value is put before the copy descends.
  uint8_t copyValue[kBlockDataSize + 2] = {};
  // A big value's single entry and each of its chunks as LocalBigGet reads them.
  uint8_t bigValue[kBlockDataSize + 2] = {};
  uint8_t bigChunk[kBlockDataSize + 2] = {};
};

extern constinit EngineState gEngineState;

inline EngineState& Engine() {
  return gEngineState;
}
inline CacheState& Cache() {
  return gEngineState.cache;
}

// The parts of the state that start-up and shutdown set back, each named after the moment
// it is set back.
enum class EnginePart : uint8_t {
  // The buffer records and the pool have been freed (InitCachePart2 before the sized cache,
  // a failed allocation): no records, no pool, no buffers, every list empty.
  kFreedBuffers,
  // The whole cache has been freed (DisposeCache, and InitCachePart1 before it starts): the
  // freed buffers, and no hash table and no read-ahead window either.
  kFreedCache,
  // A new pool is being set up (SetUpBuffers): every list empty, nothing waiting to be
  // written, no block written yet. The set-up then builds the free list from the records.
  kNewBuffers,
  // The id table has been freed (DisposeVORM): no table, no ids handed out.
  kFreedIdTable,
};

// Sets back the fields of `part`, and nothing else. What no part names lasts the whole
// process: the cache's change count (so that a count taken once stays comparable), its
// settings hooks, the time its busy period began, the open serial (every open of the process
// has its own), the write watch, the last leaf, the write depth (each guard gives back what
// it took), the failure and progress hooks, and the value buffers. Memory is freed by the
// caller before; nothing here frees or allocates.
void ResetEngineState(EnginePart part);
