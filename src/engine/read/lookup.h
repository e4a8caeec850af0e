// The link between engine ids and the search: where a lookup starts, the quick key that lets
// ascending lookups in one directory continue from the current entry, and the current-entry
// update after a search.
#pragma once

#include <cstdint>

#include "engine/id_table.h"
#include "engine/read/node_format.h"

// Clears the cursor and places it: without a path at the current end (kind = current kind);
// with a path at the current start when QuickLookup succeeds (path reduced in place to its
// last component); otherwise at the scope. False when the start block cannot be read.
[[nodiscard]] bool StartLookup(IdEntry* entry, uint8_t* path, Cursor* cursor, bool quickAllowed);
// See StartLookup; true when the path was reduced and the current fields moved.
[[nodiscard]] bool QuickLookup(IdEntry* entry, uint8_t* path);
// True when compaction cut away the block of the id's current entry (kLostBlock). Such a
// position is lost, not damage: LocalNext and LocalPrev answer "no entry" and leave the id
// before the first entry of its scope, LocalSetPtr points at the scope's directory.
[[nodiscard]] inline bool CurrentPositionLost(const IdEntry* entry) {
  return entry->currentBlock == kLostBlock;
}
// Places the cursor where a fresh pointer to the id's scope directory stands: at the leaves,
// before the directory's first entry (for the whole tree: position 1 of block 2). False on
// damage, and when the scope itself lies beyond the file's end.
[[nodiscard]] bool EnterScopeStart(IdEntry* entry, Cursor* cursor);
// The id gives up a lost current position and stands at its scope's start (when it can).
void StandAtScopeStart(IdEntry* entry);
// Stores the search's position as the id's current entry; with a path the id stands on the
// entry found, without one before the entry where the search stopped.
void UpdateCurrent(IdEntry* entry, const uint8_t* path, const Cursor* cursor);

// Delivers the value of the entry the cursor stands on (see LocalGet): raw with a length,
// else counted. False for a long value with counted output (nothing is written then).
[[nodiscard]] bool DeliverValue(const Cursor* cursor, void* value, int32_t* length);
// The key of the cursor's entry as a one-component key path (65 bytes).
void DeliverKey(const Cursor* cursor, uint8_t* key);
// The bound id entry of `id` whose file is usable (bound and not damaged), else null.
[[nodiscard]] IdEntry* UsableIdEntry(EngineId id);
