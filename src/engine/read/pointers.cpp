// Pointers: engine ids whose scope is the inside of one directory. A pointer's scope lies
// just after the directory's opener in the highest tree level that holds the opener, so that
// a relative search from it reaches every node the directory spans.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/lookup.h"
#include "engine/read/tree_search.h"

namespace {

// Makes `pointer` a pointer of the file standing before the entry at (block, position).
void BindPointer(EngineId pointer, IdEntry* p, OpenFileRecord* file, int32_t block,
                 int32_t position) {
  AttachIdToFile(pointer, file);
  p->state = kIdPointer;
  p->currentBlock = static_cast<uint32_t>(block);
  p->currentStart = p->currentEnd = static_cast<int16_t>(position);
  p->quickKey[0] = 0;
  p->currentKind = kKindNone;
}

// The entry of an id that may be made a pointer: any handed-out id but an owner. Turning an
// owner into a pointer would leave its open database with no id to reach or close it.
IdEntry* PointerCandidate(EngineId id) {
  IdEntry* e = IdEntryOf(id);
  return e != nullptr && e->state != kIdOwner ? e : nullptr;
}

}  // namespace

bool LocalGetPtr(EngineId id, const uint8_t* keyPath, EngineId pointerId) {
  IdEntry* entry = UsableIdEntry(id);
  IdEntry* pointer = PointerCandidate(pointerId);
  if (entry == nullptr || pointer == nullptr || !ValidKeyPath(keyPath)) {
    return false;
  }
  OpenFileRecord* file = entry->file;
  uint8_t path[kKeyPathBuffer];
  std::memcpy(path, keyPath, static_cast<size_t>(keyPath[0]) + 1);
  Cursor c;
  ComponentReader reader;
  if (!StartLookup(entry, path, &c, false)) {
    return false;
  }
  if (SearchTree(kSearchHighestOpener, &c, path, &reader) == 0) {
    if (!IsDamaged(file)) {
      UpdateCurrent(entry, nullptr, &c);
    }
    return false;
  }
  BindPointer(pointerId, pointer, file, c.block, c.end);
  pointer->scopeBlock = static_cast<uint32_t>(c.block);
  pointer->scopePosition = static_cast<int16_t>(c.end);
  if (c.node->level > 0) {
    // The opener is held by an index level; the pointer's current entry is at the leaves.
    Cursor leaf = MakeCursor(file);
    if (!EnterBlock(&leaf, c.block, 1) || SearchTree(0, &leaf, path, &reader) == 0) {
      if (!IsDamaged(file)) {
        ReportFailure(file, kHookKeyLost4);
        UpdateCurrent(entry, nullptr, &leaf);
      }
      return false;
    }
    c = leaf;
  }
  pointer->currentBlock = static_cast<uint32_t>(c.block);
  pointer->currentStart = pointer->currentEnd = static_cast<int16_t>(c.end);
  if (pointerId != id) {
    UpdateCurrent(entry, keyPath, &c);
  }
  return true;
}

void LocalSetPtr(EngineId id, EngineId pointerId) {
  IdEntry* entry = UsableIdEntry(id);
  IdEntry* pointer = PointerCandidate(pointerId);
  if (entry == nullptr || pointer == nullptr) {
    return;
  }
  OpenFileRecord* file = entry->file;
  Cursor c;
  if (CurrentPositionLost(entry)) {
    // The directory around a lost position is taken to be the scope's own.
    if (!EnterScopeStart(entry, &c)) {
      return;
    }
  } else if (!StartLookup(entry, nullptr, &c, false)) {
    return;
  }
  const auto scopeBlock = static_cast<int32_t>(entry->scopeBlock);
  BindPointer(pointerId, pointer, file, c.block, c.end);
  if (scopeBlock == c.block || !LevelEndsInNode(&c)) {
    pointer->scopeBlock = static_cast<uint32_t>(c.block);
    pointer->scopePosition = static_cast<int16_t>(c.end);
    return;
  }
  // The directory runs on into later nodes: its scope belongs in the highest level that
  // holds its opener, found again from the id's own scope block.
  uint8_t context[256];
  uint8_t path[kKeyPathBuffer];
  ComponentReader reader;
  if (!ContextPath(&c, context, 0) || context[0] > kKeyPathMax) {
    MarkDamaged(file);
    return;
  }
  std::memcpy(path, context, static_cast<size_t>(context[0]) + 1);
  if (!EnterBlock(&c, scopeBlock, 1)) {
    return;
  }
  if (SearchTree(kSearchHighestOpener, &c, path, &reader) == 0 && !IsDamaged(file)) {
    ReportFailure(file, kHookKeyLost2);
  }
  pointer->scopeBlock = static_cast<uint32_t>(c.block);
  pointer->scopePosition = static_cast<int16_t>(c.end);
}

void LocalCopyPtr(EngineId source, EngineId destination) {
  IdEntry* from = BoundIdEntryOf(source);
  IdEntry* to = PointerCandidate(destination);
  if (from == nullptr || to == nullptr || from == to) {
    return;
  }
  AttachIdToFile(destination, from->file);
  const EngineId link = to->nextId;
  *to = *from;
  to->nextId = link;
  to->state = kIdPointer;
}

int32_t LocalEqPtr(EngineId a, EngineId b) {
  const IdEntry* x = BoundIdEntryOf(a);
  const IdEntry* y = BoundIdEntryOf(b);
  return x != nullptr && y != nullptr && x->file == y->file && x->scopeBlock == y->scopeBlock &&
                 x->scopePosition == y->scopePosition
             ? 1
             : 0;
}

OpenFileRecord* LocalGetFilePtr(EngineId id) {
  const IdEntry* entry = BoundIdEntryOf(id);
  return entry != nullptr ? entry->file : nullptr;
}
