// Id tracking (id_tracking.cpp): the positions that id entries hold follow the bytes they
// name while writes move those bytes between and within nodes.
#pragma once

#include <cstdint>

#include "engine/read/node_format.h"

// Id tracking: positions after `a` in block `from` now lie in block `to` at +(b - a).
void MoveTracking(OpenFileRecord* file, int32_t from, int32_t a, int32_t to, int32_t b);
// Positions a .. b-1 of the block were removed.
void RemoveTracking(OpenFileRecord* file, int32_t block, int32_t a, int32_t b);
// Pointers scoped in block l whose directory no longer closes there move up to the highest
// level that holds their directory's opener.
void RescopePointers(OpenFileRecord* file, int32_t l);
// Compaction cut the file before block `firstCut`: a current entry in a block from there on
// is lost (kLostBlock). Scopes are left as they are.
void LosePositionsFrom(OpenFileRecord* file, int32_t firstCut);
// Before the leaves strictly between blocks c and t->block are freed unread (a directory
// deleted as a whole, t on the directory's opener in t's context prefix): the ids standing
// in those leaves go onto that opener, so that cutting t's end of the directory leaves them
// where it leaves the ids that stood in t's part of it.
void TrackOntoDirectoryEnd(OpenFileRecord* file, int32_t c, const Cursor* t);
// Nodes were freed without being read, so the ids standing in them are not known: no id's
// current entry may be taken as the place to continue a lookup from.
void ForgetQuickKeys(OpenFileRecord* file);
