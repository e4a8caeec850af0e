// Ordered inserts: the search of a Put may start in the leaf the file's last Put ended in
// instead of at the root, when that leaf is sure to hold the place the root search would find.
//
// The shortcut is taken only where its answer is the root search's answer on every sound
// tree: a path of an id whose scope is the whole tree, and a leaf that the last Put left with
// nothing changed in any cached block since (the cache's change count), that is still cached,
// and whose first own entry, with the directories of its context prefix, has a path that sorts
// before the sought one (so every entry in the leaves before it sorts before it too). The
// leaf is matched from its position 1, as a search entering it from above does, and must hold
// the place where matching stops; when it ends first, its cached right sibling may, if it
// opens exactly the directories entered. The cursor, reader and result are then those
// SearchTree(0) gives from the scope; only the reads of the index nodes on the way down (and
// of leaves to the left) are left out.
#pragma once

#include <cstdint>

#include "engine/id_table.h"
#include "engine/read/key_path.h"
#include "engine/read/node_format.h"

// What StartLookup and SearchTree(0) do for a Put: the quick lookup when the id's current
// entry allows it, else the last leaf when it holds the place, else the search from the
// scope. False when the start block cannot be read (nothing searched); else *found is
// SearchTree's result.
[[nodiscard]] bool SearchForPut(IdEntry* entry, uint8_t* path, Cursor* cursor,
                                ComponentReader* reader, int* found);
// After a Put that ended on the cursor: its leaf is the next Put's candidate.
void RememberPutLeaf(const Cursor* cursor);
// For tests and diagnostics: the searches the last leaf answered since the process began.
uint32_t LastLeafSearchCount();
