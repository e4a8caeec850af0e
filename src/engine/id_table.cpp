// The engine id table. Free ids are chained through `nextId` from the lowest; bound ids are
// chained through the same field from their file's `firstId`, owner included.
#include "engine/id_table.h"

#include "engine/cache/block_cache.h"
#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/engine_state.h"

namespace {

bool OnChain(const IdEntry* e) {
  return e->file != nullptr && (e->state == kIdPointer || e->state == kIdOwner);
}

}  // namespace

bool InitVORM(int16_t tableSize) {
  IdTableState& t = Engine().ids;
  if (tableSize < 1 || t.entries != nullptr) {
    return false;
  }
  t.entries = static_cast<IdEntry*>(
      EngineAlloc(static_cast<uint32_t>(tableSize + 1) * static_cast<uint32_t>(sizeof(IdEntry))));
  if (t.entries == nullptr) {
    return false;
  }
  t.size = tableSize;
  t.highWater = 0;
  for (int i = 1; i <= tableSize; ++i) {
    t.entries[i].state = kIdFree;
    t.entries[i].nextId = static_cast<EngineId>(i < tableSize ? i + 1 : 0);
  }
  t.freeHead = 1;
  return true;
}

void DisposeVORM() {
  IdTableState& t = Engine().ids;
  if (t.entries == nullptr) {
    return;
  }
  FlushAllBlocks();
  for (int i = 1; i <= t.highWater; ++i) {
    IdEntry& e = t.entries[i];
    if (e.state != kIdOwner || e.file == nullptr) {
      continue;
    }
    OpenFileRecord* file = e.file;
    if ((file->flags & kFileReadOnly) == 0) {
      TrimGrownLengthAtClose(file);
      (void)FlushToMedium(file);  // a failed flush marks the record damaged
    }
    (void)CloseFileHandle(file);  // a failed close marks a written record damaged
    // The records belong to callers and may not outlive this call; no cached block may keep
    // pointing at one.
    DropFileBlocks(file);
  }
  EngineFree(t.entries);
  ResetEngineState(EnginePart::kFreedIdTable);
}

void LocalGetNewId(EngineId* id) {
  IdTableState& t = Engine().ids;
  if (t.entries == nullptr || t.freeHead == 0) {
    ReportFailure(nullptr, kHookNoFreeId);
    // With no id free the caller gets 0, an id every operation refuses, so a caller that
    // goes on after the hook meets "not found" answers instead of another database's id.
    *id = 0;
    return;
  }
  const EngineId taken = t.freeHead;
  IdEntry& e = t.entries[taken];
  t.freeHead = e.nextId;
  if (taken > t.highWater) {
    t.highWater = taken;
  }
  e = IdEntry{};
  e.state = kIdUnbound;
  *id = taken;
}

void LocalFreeId(EngineId id) {
  IdEntry* e = IdEntryOf(id);
  if (e == nullptr) {
    return;  // 0, out of range, or already free: the free list must not take it twice
  }
  LocalClose(id);
  e->state = kIdFree;
  e->nextId = Engine().ids.freeHead;
  Engine().ids.freeHead = id;
}

IdEntry* IdEntryOf(EngineId id) {
  IdTableState& t = Engine().ids;
  if (t.entries == nullptr || id < 1 || id > t.size || t.entries[id].state == kIdFree) {
    return nullptr;
  }
  return &t.entries[id];
}

IdEntry* BoundIdEntryOf(EngineId id) {
  IdEntry* e = IdEntryOf(id);
  return e != nullptr && OnChain(e) ? e : nullptr;
}

int IdHighWaterMark() {
  return Engine().ids.highWater;
}

uint32_t NextOpenSerial() {
  return ++Engine().ids.openSerial;
}

void DetachIdFromFile(EngineId id) {
  IdEntry* e = IdEntryOf(id);
  if (e == nullptr || e->file == nullptr) {
    return;
  }
  EngineId* link = &e->file->firstId;
  // A chain holds each id at most once, so it is never longer than the table.
  for (int steps = 0; *link != 0 && steps <= Engine().ids.size; ++steps) {
    if (*link == id) {
      *link = e->nextId;
      e->nextId = 0;
      return;
    }
    IdEntry* on = IdEntryOf(*link);
    if (on == nullptr) {
      return;
    }
    link = &on->nextId;
  }
}

void AttachIdToFile(EngineId id, OpenFileRecord* file) {
  IdEntry* e = IdEntryOf(id);
  if (e == nullptr) {
    return;
  }
  if (OnChain(e)) {
    if (e->file == file) {
      return;
    }
    DetachIdFromFile(id);
  }
  e->file = file;
  e->nextId = file->firstId;
  file->firstId = id;
}

void BindOwner(EngineId id, OpenFileRecord* file) {
  IdEntry* e = IdEntryOf(id);
  if (e == nullptr) {
    return;
  }
  AttachIdToFile(id, file);
  e->state = kIdOwner;
  e->scopeBlock = 1;
  e->scopePosition = 1;
  e->currentBlock = 2;
  e->currentStart = 1;
  e->currentEnd = 1;
  e->quickKey[0] = 0;
  e->currentKind = 0;
}

bool WalkStillBounded(IdEntry* entry, uint32_t hops) {
  entry->walkHops += hops;
  if (entry->walkHops > 2 * entry->file->blockLimit + 2) {
    MarkDamaged(entry->file);
    return false;
  }
  return true;
}
