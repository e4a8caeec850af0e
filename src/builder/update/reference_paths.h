// Where a database keeps its references to other files, as key paths: the directory [32, 5]
// of all of them, the directory [32, 5, R] of one, and the tags of its values. The rewrite,
// its plan, the reference index and the verification all name them; they are apart so that
// the paths are spelt once.
#pragma once

#include <cstdint>

#include "builder/update/big_value_io.h"
#include "builder/update/directory_walk.h"
#include "builder/update/key_paths.h"
#include "engine/vorm.h"

// The tags of a reference's values, each a key path of one four-byte component.
struct ReferenceTags {
  KeyPath name;          // "NAME"
  KeyPath relativePath;  // "RPTH"
  KeyPath fullPath;      // "FPTH"
  // The values that could lead the product back to the file a reference named first:
  // "FPTH", "Fali", "alis", "SPAT", "SRPT".
  KeyPath locations[5];
};
const ReferenceTags& ReferenceTagPaths();

// [32, 5].
void ReferencesDirectory(uint8_t* path);
// [32, 5, R] for reference R (a key path of one component); false when R cannot be part of
// a path (no bytes, say), the path then holding less than the reference.
[[nodiscard]] bool ReferenceDirectory(uint8_t* path, const uint8_t* reference);

// Calls `visit(key)` for every reference R of [32, 5] through `pointer`, as
// WalkDirectoryKeys does. False when the file has no [32, 5].
template <typename Visit>
bool WalkReferences(EngineId db, EngineId pointer, Visit&& visit) {
  KeyPath references;
  ReferencesDirectory(references);
  return WalkDirectoryKeys(db, references, pointer, static_cast<Visit&&>(visit));
}

// The name part of reference R, read through `ref` with `request`, a counted string cut to
// what the value holds; false when R is no directory or holds no name part. `ref` is left on
// [32, 5, R] when R is a directory.
bool ReadNamePart(EngineId db, EngineId ref, BigValueRequest* request,
                  const DirectoryKey& reference, uint8_t* name);
// The value `request` read last, taken as a name part: a counted string cut to what the
// value holds.
void TakeNameValue(BigValueRequest* request, uint8_t* name);
