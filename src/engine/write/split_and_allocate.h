// Node splits and block allocation (split.cpp, allocate.cpp): where a node gets the room an
// insertion needs, and where blocks come from and go back to. The root block's fields and the
// free list's shape are described in tree_write.h.
#pragma once

#include <cstdint>

#include "engine/read/node_format.h"

// Moves cursor->start .. used into a new right sibling, which it returns (0 on failure).
[[nodiscard]] int32_t SplitNode(Cursor* cursor);
// The root's content moves into a new child; the cursor follows it.
[[nodiscard]] bool GrowRoot(Cursor* cursor);
// A block for a new node: the head of the free list, else one past the highest block. 0 when
// none can be had (the failure hook then got 10200).
[[nodiscard]] int32_t AllocateNode(OpenFileRecord* file);
// Unlinks node n from its siblings and puts it at the head of the free list.
[[nodiscard]] bool FreeNode(OpenFileRecord* file, int32_t n);
// Whether an insertion can get the blocks it may need (splits at every level and a new
// root); when not, the caller runs the allocation retry before it searches.
[[nodiscard]] bool EnoughBlocksForInsert(OpenFileRecord* file);
// The merge of adjacent leaves behind LocalSqueeze, without progress: the allocation retry
// runs it (it lives with the squeeze, compaction/squeeze.cpp).
int32_t MergeLeaves(OpenFileRecord* file);
