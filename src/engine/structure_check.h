// A full structural check of an open database, beyond the leaf walk of LocalVerify: what
// vormtool's check verb reports and what the randomized tests run after their steps.
//
// First it runs the version check, which reads the header's own small database, and
// reports a refusal as damage: the tool refuses such a file. The magic texts of both version
// entries (block 2 and the header's) are compared with what the engine writes; a difference
// in the bytes the open and version checks do not read is a note: readers ignore those
// bytes, so a note is not damage and never counts as a finding.
//
// It reads every block of the file through the block cache and checks, level by level:
// - every node's header: level in range, first and used inside the 1010 data bytes, and
//   entries that decode inside the used bytes (no entry runs past `used`);
// - sibling links: each level is one chain from its leftmost node, prev and next agree, and
//   the leftmost leaf is block 2;
// - context prefixes: a node's prefix re-opens exactly the directories still open at the
//   end of its left sibling, and the last node of a level closes the top level;
// - key order: within every directory of every level keys ascend strictly;
// - separators: every node but the root is the child of exactly one separator of the level
//   above, children appear in sibling order, each separator path lies strictly above every
//   entry of its node's left sibling, and that of a node beginning with a closer lies inside
//   the directory that closes there; a separator greater than the path of its node's first
//   own entry is a note (searches read on to the right);
// - the free list: inside 3 .. highest block, no loop, every member marked free;
// - every block from 1 to the highest is either in the tree or on the free list, never both,
//   and the file is exactly as long as the highest block needs.
// Reading never goes outside a block's data bytes; a walk is bounded by the block count.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// Receives one finding (or one note): a single line of text without a line end.
using StructureFindingSink = void (*)(void* context, const char* finding);

struct StructureCheckStats {
  int32_t levels = 0;  // index levels above the leaves (the root's level)
  int32_t leaves = 0;
  int32_t indexNodes = 0;  // the root included
  int32_t freeBlocks = 0;
  int32_t highestBlock = 0;
  int64_t leafEntries = 0;  // data entries and openers at the leaf level
  int32_t notes = 0;        // notes given; they are not findings
};

// The number of findings (0 for a sound file, whatever its notes). Findings go to `sink`,
// notes to `noteSink`, both with `context`; either may be null, and so may `stats`.
[[nodiscard]] int32_t CheckDatabaseStructure(EngineId id, StructureFindingSink sink, void* context,
                                             StructureCheckStats* stats,
                                             StructureFindingSink noteSink = nullptr);
