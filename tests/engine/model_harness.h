// A model-based random exercise of the engine's public operations: a long seeded sequence
// of puts (short, long and big values, nested directories), deletions of entries and whole
// directories, directory creation with pointers, leaf merging and compaction, close and
// reopen, checked every few steps against an in-memory model through LocalGet, forward
// LocalNext and backward LocalPrev walks, pointers kept open across changes, and the
// structural check (also on its own, more often). Directories whose opener begins a leaf
// and whose first entry is the directory 00 are made on purpose and then changed. Shared by the
// quick test and the long-run program.
#pragma once

#include <cstdint>
#include <string>

#include "format_trees/chain_trees.h"

struct ModelRunConfig {
  uint32_t seed = 1;
  int64_t operations = 2000;
  int32_t checkEvery = 50;       // full comparison after this many operations
  int32_t structureEvery = 10;   // the structural check alone after this many (0: never)
  int32_t maxEntries = 4000;     // above this, deletions are favoured so the tree breathes
  int64_t growthOperations = 0;  // the first ones mostly put, so that the tree grows deep
  // Per thousand operations after the growth: a run of 5 to 200 Puts of ascending keys after
  // the highest top-level key, the way a loader appends (0: none, and the other operations
  // come as without it).
  int32_t ascendingRunsPerMille = 0;
  std::string directory;  // where the database file is made (ends with a separator)
  // Start from a file laid out by the product's separator rules (the format tree writer)
  // instead of an empty one: the model starts with its entries, the chains of directories 00
  // are the shapes changed on purpose, and `focusPercent` of the random paths are drawn in
  // and next to those chains.
  const format_trees::ChainTree* startTree = nullptr;
  int32_t focusPercent = 60;
  // A separator above its node's first entry is left out of the findings: a put inside a
  // node before the entry that ended its further-rule separator leaves it so, by the
  // product's own rules, and a search from the left still finds the entry (for runs that
  // look past that state to other faults; the quick tests keep it a finding).
  bool separatorAboveFirstEntryIsNote = false;
  // Per thousand operations: an extra leaf merge or compaction (0: only the usual few).
  int32_t compactionsPerMille = 0;
};

struct ModelRunResult {
  bool ok = false;
  std::string failure;  // what differed, with the seed and the step
  int64_t operationsDone = 0;
  int64_t checks = 0;
  int32_t maxLevels = 0;  // highest root level seen
  int32_t maxBlocks = 0;
  int64_t hookCalls = 0;
  format_trees::WriterStats startStats;  // what the writer did for the start file
};

// REQUIRES: the engine and cache are not initialised; the run initialises and disposes of
// them itself.
ModelRunResult RunModel(const ModelRunConfig& config);
