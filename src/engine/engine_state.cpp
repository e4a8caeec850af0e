// The engine's one record of process-wide state, and the reset of its parts.
#include "engine/engine_state.h"

constinit EngineState gEngineState;

namespace {

void EmptyBufferLists(CacheState& c) {
  c.newest = c.oldest = c.freeHead = nullptr;
  c.dirtyOldest = c.dirtyNewest = nullptr;
  c.dirtyCount = 0;
}

}  // namespace

void ResetEngineState(EnginePart part) {
  CacheState& c = gEngineState.cache;
  switch (part) {
    case EnginePart::kFreedCache:
      c.hash = nullptr;
      c.ahead = nullptr;
      c.aheadFile = nullptr;
      c.aheadCount = 0;
      // A freed cache also loses its records, pool and lists, so it runs on into the next case;
      // kFreedBuffers alone leaves the hash table and read-ahead fields as they are.
      [[fallthrough]];
    case EnginePart::kFreedBuffers:
      c.records = nullptr;
      c.pool = nullptr;
      c.count = c.capacity = 0;
      EmptyBufferLists(c);
      c.idleLast = nullptr;
      return;
    case EnginePart::kNewBuffers:
      // Unlike the freed cases, this keeps records, pool, count and capacity, which describe the
      // pool being set up.
      EmptyBufferLists(c);
      c.lastChange = 0;
      c.blockWrites = 0;
      return;
    case EnginePart::kFreedIdTable: {
      IdTableState& t = gEngineState.ids;
      t.entries = nullptr;
      t.size = 0;
      t.freeHead = 0;
      t.highWater = 0;
      return;
    }
  }
}
