// Key paths as the builder writes them: [32, 5, R, "NAME"] is the one-byte components 32 and
// 5, a component R read from the database, and the four-byte component NAME. A key path is a
// counted string of its components, each itself counted (1 to 63 bytes), so [32, 5] is the
// bytes 04 01 20 01 05. A buffer of 256 bytes holds any key path.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

using KeyPath = uint8_t[256];

// One key of a directory as LocalNext delivers it: a key path of one component.
struct DirectoryKey {
  uint8_t path[65];
};

// Each append gives false, and leaves the path as it was, when the result would not be a key
// path (a component outside 1 to 63 bytes, or more than 255 bytes in all).
void ClearKeyPath(uint8_t* path);
[[nodiscard]] bool AppendByteComponent(uint8_t* path, uint8_t value);
[[nodiscard]] bool AppendTagComponent(uint8_t* path, const char tag[5]);
// `component` is counted: its length byte, then its bytes.
[[nodiscard]] bool AppendCountedComponent(uint8_t* path, const uint8_t* component);
// Appends every component of another key path.
[[nodiscard]] bool AppendKeyPath(uint8_t* path, const uint8_t* other);

// Reads the keys of the directory `directoryPath` (relative to the scope of `db`) through
// `pointer`, at most `capacity` of them, starting after `after` (null: from the first). The
// caller works on a batch and asks for the next one after its last key, so that what it
// changes inside the directory's entries never disturbs a walk in progress; the walks do so
// through WalkDirectoryKeys (directory_walk.h). False when the directory does not exist.
[[nodiscard]] bool ReadDirectoryKeys(EngineId db, const uint8_t* directoryPath, EngineId pointer,
                                     const DirectoryKey* after, DirectoryKey* keys,
                                     int32_t capacity, int32_t* count);
