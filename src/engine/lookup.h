// The link between engine ids and the search: where a lookup starts, the quick key that lets
// ascending lookups in one directory continue from the current entry, and the current-entry
// update after a search.
#pragma once

#include <cstdint>

#include "engine/id_table.h"
#include "engine/node_format.h"

// Clears the cursor and places it: without a path at the current end (kind = current kind);
// with a path at the current start when QuickLookup succeeds (path reduced in place to its
// last component); otherwise at the scope. False when the start block cannot be read.
bool StartLookup(IdEntry* entry, uint8_t* path, Cursor* cursor, bool quickAllowed);
// See StartLookup; true when the path was reduced and the current fields moved.
bool QuickLookup(IdEntry* entry, uint8_t* path);
// Stores the search's position as the id's current entry; with a path the id stands on the
// entry found, without one before the entry where the search stopped.
void UpdateCurrent(IdEntry* entry, const uint8_t* path, const Cursor* cursor);

// Delivers the value of the entry the cursor stands on (see LocalGet): raw with a length,
// else counted. False for a long value with counted output (nothing is written then).
bool DeliverValue(const Cursor* cursor, void* value, int32_t* length);
// The key of the cursor's entry as a one-component key path (65 bytes).
void DeliverKey(const Cursor* cursor, uint8_t* key);
// The bound id entry of `id` whose file is usable (bound and not damaged), else null.
IdEntry* UsableIdEntry(EngineId id);
