// The engine id table and the chains of ids bound to each open file. Process-wide; created by
// InitVORM and freed by DisposeVORM. Entry 0 is never handed out; free entries are chained
// through `nextId` from the lowest free id.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

enum : uint8_t { kIdFree = 0, kIdUnbound = 1, kIdPointer = 2, kIdOwner = 3 };
inline constexpr int kQuickKeyMax = 7;  // the quick key holds paths shorter than 8 bytes
// The current block of an id whose current entry lay in a block that compaction cut away
// (LosePositionsFrom). Block numbers start at 1, so this one never names a node.
inline constexpr uint32_t kLostBlock = 0;

struct IdEntry {
  OpenFileRecord* file;
  uint32_t scopeBlock;    // where relative searches start
  int16_t scopePosition;  // position in the scope block
  EngineId nextId;        // free list, or the chain of ids of the same file
  uint32_t currentBlock;  // the current entry
  int16_t currentStart;
  int16_t currentEnd;
  uint8_t quickKey[8];  // counted string of at most 7 bytes; empty when unusable
  uint8_t state;
  uint8_t currentKind;  // kind of the current entry, 0 when standing before an entry
  uint32_t walkHops;    // sibling crossings of consecutive LocalNext/LocalPrev calls
};

// Consecutive steps may cross each leaf once forwards and once back; more means the sibling
// links go round in a circle.
[[nodiscard]] bool WalkStillBounded(IdEntry* entry, uint32_t hops);

// The entry of a handed-out id (any state but free), or null for 0, ids beyond the table or
// free ids.
IdEntry* IdEntryOf(EngineId id);
// The entry of a bound id (owner or pointer) whose file is set, else null.
IdEntry* BoundIdEntryOf(EngineId id);
int IdHighWaterMark();
// The next open serial (a process-wide counter that starts at 1).
uint32_t NextOpenSerial();

// Puts the id at the head of the file's chain (taking it off another file's chain first).
void AttachIdToFile(EngineId id, OpenFileRecord* file);
// Takes the id off its file's chain; its file stays set.
void DetachIdFromFile(EngineId id);
// Binds an unbound id as the owner of a freshly opened file: scope (1, 1), current (2, 1, 1).
void BindOwner(EngineId id, OpenFileRecord* file);

// The table and its counters, in the engine's state record (engine_state.h).
struct IdTableState {
  IdEntry* entries = nullptr;  // size + 1 entries; entry 0 is never handed out
  int size = 0;
  EngineId freeHead = 0;
  int highWater = 0;
  uint32_t openSerial = 0;  // process-wide: survives InitVORM and DisposeVORM
};
