// Separators in the index levels (separator.cpp, closed_directory_separator.cpp): a node
// entered in its parent under its separator path, that entry removed or pointed elsewhere,
// and the paths of nodes that begin with a closer, which lie inside the directory that
// closes there.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// Where the entries of a node went when InsertSeparator folded it into a neighbour instead
// of entering it (block 0: it was entered): position p of the node is p + shift of block.
// When instead the node took the last entry of its left sibling (a node that begins with a
// closer, closed_directory_separator.cpp): the `movedSize` bytes from position `movedFrom`
// of block `movedFromBlock` now begin at position `movedTo` of the node, and its own entries
// after them lie `movedSize` further on (movedFrom 0: nothing moved).
struct FoldedInto {
  int32_t block = 0;
  int32_t shift = 0;
  int32_t movedFromBlock = 0;
  int32_t movedFrom = 0;
  int32_t movedTo = 0;
  int32_t movedSize = 0;
};
// Enters node x in its parent under its separator path. When that path is taken by a
// neighbour because one of the two holds nothing but openers or nothing but closers, that
// one is folded into the other (fold_nodes.cpp), which keeps the one entry; `folded`, when
// given, says where x went if it was the one folded and freed.
[[nodiscard]] bool InsertSeparator(OpenFileRecord* file, int32_t x, FoldedInto* folded = nullptr);
// The entry of node x in its parent: removed (nothing changes when there is none; false only
// on damage), or pointed at block b (false when there is none or on damage).
[[nodiscard]] bool RemoveSeparator(OpenFileRecord* file, int32_t x);
[[nodiscard]] bool RepointSeparator(OpenFileRecord* file, int32_t x, int32_t b);
// What the search for node x's entry needs of the node itself: a separator path. False on
// damage (marked), as RepointSeparator refuses then.
[[nodiscard]] bool NodeHasSeparatorPath(OpenFileRecord* file, int32_t x);
// For a node x that begins with a closer: an entry just after the directory that closes
// there, outside that directory (where files written by an earlier version of the engine
// enter such a node), is removed (nothing changes when it is not there). A deletion of the
// directory with upkeep off needs it: the level above lost only the entries inside the
// directory.
// *removed, when given, says whether there was one.
[[nodiscard]] bool RemoveSeparatorAfterClosedDirectory(OpenFileRecord* file, int32_t x,
                                                       bool* removed = nullptr);
// Such an entry, when node x has one, is replaced by the one inside the directory, so that a
// file an earlier version wrote comes out as this one writes it. False on damage.
[[nodiscard]] bool EnterInsideClosedDirectory(OpenFileRecord* file, int32_t x);
// The same for every node of the file, found from the separators in the index levels: only
// those whose key ends with 00 can lie just after a directory (closed_directory_separator.cpp);
// and a node entered under FF FF below its left sibling's key at or above FF FF (the format's
// rule alone) is entered above it. LocalCompress runs it first, so that every file the tool
// compacts comes out with such nodes where this version enters them. False on damage.
[[nodiscard]] bool EnterClosedDirectoriesInside(OpenFileRecord* file);
// Whether node x's first own entry is a closer.
[[nodiscard]] bool NodeBeginsWithCloser(OpenFileRecord* file, int32_t x);
// For a node x whose first own entry is a closer, `path` (its ordinary separator path on
// entry, the context and FF FF) becomes the path it is entered under, inside the directory
// that closes there and above every entry of its left sibling (closed_directory_separator.cpp).
// Where no such path exists, x's closers were folded into its left sibling (folded->block)
// or x took its left sibling's last entry (folded->movedFrom, `path` then its ordinary path).
// False on damage.
[[nodiscard]] bool ClosedDirectorySeparator(OpenFileRecord* file, int32_t x, uint8_t* path,
                                            FoldedInto* folded);
