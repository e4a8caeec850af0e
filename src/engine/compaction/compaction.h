// Compaction of a database file, one concern per file:
//   squeeze.cpp             LocalSqueeze, and MergeLeaves behind the allocation retry:
//                           adjacent leaves merged where the right one fits after the left
//   compress.cpp            LocalCompress: used blocks at the end moved into free blocks
//                           nearer the start, and the file cut after the last used block
//   parent_map.cpp, .h      where the separators of the nodes to move lie, from one walk of
//                           the index levels before the moves
//   compaction_reads.cpp, .h  reads beside the block cache for the walks that look at many
//                           blocks once
//   verify.cpp              LocalVerify: the leaves' headers checked, then the file compacted
// This header holds the work shared by LocalCompress and LocalVerify.
#pragma once

#include "engine/vorm.h"

class MoveWindow;
class ParentMap;

// Moves used blocks from the end of the file into free blocks and cuts the file: 0, or
// 10001 when the free list or a node to move is inconsistent (then the file stays sound:
// what moved stays moved and the rest of the free blocks form a new free list).
[[nodiscard]] OSErr CompressFile(EngineId id, ProgressHandle handle);
// Moves node `from` into the free block `to`: false when done, true when it refuses (a
// free node, sibling links that do not point back at it, no separator that names it).
// `parents`, when given, names the separator without a search where it can; `window` holds
// copies of nodes read beside the cache.
[[nodiscard]] bool MoveNode(OpenFileRecord* file, int32_t from, int32_t to,
                            ParentMap* parents = nullptr, MoveWindow* window = nullptr);
