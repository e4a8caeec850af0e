// Ordered inserts: the search of a Put may start in the leaf the file's last Put ended in
// instead of at the root, when that leaf is sure to hold the place the root search would find.
//
// The shortcut is taken only where its answer is the root search's answer on every sound
// tree: a one-component path of an id whose scope is the whole tree, a leaf that the last Put
// left with nothing changed in any cached block since (the cache's change count), which is
// still cached, opens no directory at its start, begins with an entry whose key sorts before
// the sought one (so every entry in the leaves before it sorts before it too), and holds the
// place where the walk stops (the entry of that key, the first greater one, or the top
// level's closer), or its cached right sibling does and no directory is open between them. The
// cursor, reader and result are then those SearchTree(0) gives from the scope; only the reads of
// the index nodes on the way down are left out.
#pragma once

#include <cstdint>

#include "engine/id_table.h"
#include "engine/key_path.h"
#include "engine/node_format.h"

// What StartLookup and SearchTree(0) do for a Put: the quick lookup when the id's current
// entry allows it, else the last leaf when it holds the place, else the search from the
// scope. False when the start block cannot be read (nothing searched); else *found is
// SearchTree's result.
bool SearchForPut(IdEntry* entry, uint8_t* path, Cursor* cursor, ComponentReader* reader,
                  int* found);
// After a Put that ended on the cursor: its leaf is the next Put's candidate.
void RememberPutLeaf(const Cursor* cursor);
// For tests and diagnostics: the searches the last leaf answered since the process began.
uint32_t LastLeafSearchCount();
