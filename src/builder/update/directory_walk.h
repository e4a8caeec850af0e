// The one walk over the keys of a directory that the update phase, its plan and the
// verification make: the references of [32, 5], the values of one reference, the layouts and
// access records the design lock changes. It is apart so that every walker reads its keys the
// same way, in batches that what a visit changes cannot disturb.
#pragma once

#include <cstdint>
#include <type_traits>

#include "builder/update/key_paths.h"
#include "engine/vorm.h"

inline constexpr int32_t kDirectoryKeyBatch = 32;

// Calls `visit(key)` for every key of the directory `directory` (relative to the scope of
// `db`) in key order. The keys are read through `pointer`, kDirectoryKeyBatch at a time,
// each batch after the last key of the one before, so a visit may change what lies inside
// the directory's entries (and move `pointer`) without disturbing the walk.
//
// A visit that returns nothing sees every key. One that returns bool ends the walk by giving
// false: the rest of its batch is passed over, and a full batch still reads the next one
// before the walk ends, so the engine is asked the same reads however the walk ends.
// False when the directory does not exist (nothing is visited then).
template <typename Visit>
bool WalkDirectoryKeys(EngineId db, const uint8_t* directory, EngineId pointer, Visit&& visit) {
  DirectoryKey keys[kDirectoryKeyBatch];
  int32_t count = 0;
  const bool exists =
      ReadDirectoryKeys(db, directory, pointer, nullptr, keys, kDirectoryKeyBatch, &count);
  bool goOn = true;
  while (count > 0 && goOn) {
    for (int32_t i = 0; i < count && goOn; ++i) {
      if constexpr (std::is_void_v<decltype(visit(keys[i]))>) {
        visit(keys[i]);
      } else {
        goOn = visit(keys[i]);
      }
    }
    if (count < kDirectoryKeyBatch) {
      break;
    }
    const DirectoryKey last = keys[count - 1];
    (void)ReadDirectoryKeys(db, directory, pointer, &last, keys, kDirectoryKeyBatch,
                            &count);  // a directory gone gives no more keys
  }
  return exists;
}
