// Lookups by key path and forward steps through a directory.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/lookup.h"
#include "engine/read/tree_search.h"

bool LocalGet(EngineId id, const uint8_t* keyPath, void* value, int32_t* length) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr || !ValidKeyPath(keyPath)) {
    return false;
  }
  uint8_t path[kKeyPathBuffer];
  // QuickLookup may cut the path down to its last component in place, so the search gets a copy
  // and keyPath stays whole for UpdateCurrent.
  std::memcpy(path, keyPath, static_cast<size_t>(keyPath[0]) + 1);
  Cursor c;
  ComponentReader reader;
  if (!StartLookup(entry, path, &c, true)) {
    return false;
  }
  const int found = SearchTree(0, &c, path, &reader);
  if (IsDamaged(entry->file)) {
    return false;
  }
  if (found == 0) {
    // Without a path, currentEnd becomes currentStart, so a following LocalNext reads the entry
    // where the search stopped.
    UpdateCurrent(entry, nullptr, &c);
    return false;
  }
  if (value != nullptr && !DeliverValue(&c, value, length)) {
    UpdateCurrent(entry, nullptr, &c);
    return false;
  }
  UpdateCurrent(entry, keyPath, &c);
  return true;
}

bool LocalNext(EngineId id, uint8_t* key, void* value, int32_t* length) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr) {
    return false;
  }
  if (CurrentPositionLost(entry)) {
    StandAtScopeStart(entry);
    return false;
  }
  Cursor c;
  if (!StartLookup(entry, nullptr, &c, false)) {
    return false;
  }
  // Standing on an opener, the step must first pass that directory's contents.
  if (c.kind == kKindOpener && SkipDirectory(&c, false) != kFoundInLevel) {
    return false;
  }
  // A closer ends the directory; the id keeps its position.
  if (!ReadEntry(&c) || c.kind == kKindCloser) {
    return false;
  }
  if (key != nullptr) {
    DeliverKey(&c, key);
  }
  if (value != nullptr && !DeliverValue(&c, value, length)) {
    return false;
  }
  // UpdateCurrent zeroes walkHops, so the count is saved to span consecutive steps.
  const uint32_t hops = entry->walkHops;
  // Empty but not null: UpdateCurrent stores the entry's end and kind, yet quickKey becomes empty.
  static constexpr uint8_t kNoPath[] = {0};
  UpdateCurrent(entry, kNoPath, &c);
  entry->walkHops = hops;
  return WalkStillBounded(entry, c.siblingHops);
}
