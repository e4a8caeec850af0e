// Where the separators of the nodes compaction moves lie, found by one walk of the index
// levels before the moves, so that a move does not search from the root for its node's
// entry in the level above.
//
// The walk reads every index node once, level by level from the root along the sibling
// links (beside the cache, compaction_reads.h), and records, for each child above the cut,
// the parent block and the position of the child number there. It vouches for its records
// only when the levels are what the search would find too: every node of an index level
// below the root is named exactly once by the level above and nothing else is named there,
// every data entry of an index node is a separator among its own entries, the sibling links
// point back, and no child is named twice. Anything else (damage, a failed read, no memory)
// leaves the map unused and every move searches as before, so that damage is met and
// reported exactly where it was.
#pragma once

#include <cstdint>

#include "engine/cache/block_cache.h"

class ParentMap {
 public:
  enum Outcome { kRepointed, kRefused, kUnknown };

  // Records the separators of the nodes in cut + 1 .. highest.
  ParentMap(OpenFileRecord* file, int32_t cut, int32_t highest);
  ~ParentMap();
  ParentMap(const ParentMap&) = delete;
  ParentMap& operator=(const ParentMap&) = delete;

  // Points the separator of node x at block b. kRefused when x has no separator path (the
  // file is then marked damaged, as by the search); kUnknown when the map holds no record it
  // can vouch for, or the parent no longer holds x where recorded: the caller searches.
  [[nodiscard]] Outcome Repoint(int32_t x, int32_t b);
  // Node `node` moved from block x to block b: its children's records follow it.
  void Moved(int32_t x, int32_t b, const BlockBuffer* node);

 private:
  [[nodiscard]] bool Walk();
  void Record(int32_t child, int32_t parent, int32_t position);

  OpenFileRecord* file_;
  int32_t cut_;
  int32_t highest_;
  int32_t* parents_;    // per block cut + 1 .. highest: 0 none, -1 named twice
  int16_t* positions_;  // the position of the child number in the parent
  bool ok_;
};
