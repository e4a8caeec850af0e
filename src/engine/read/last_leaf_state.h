// What the last leaf of a Put remembers between Puts (last_leaf.h). Apart from the search it
// serves, so that the engine's state record holds it without including the read side.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// One candidate for the whole process: ordered loads go into one file at a time, and a Put
// into another file or any other change simply sends the next search to the root.
struct LastLeafState {
  const OpenFileRecord* file = nullptr;
  uint32_t openSerial = 0;
  uint32_t changes = 0;  // CacheChangeCount() when it was remembered
  int32_t block = 0;
  uint32_t searches = 0;  // LastLeafSearchCount
};
