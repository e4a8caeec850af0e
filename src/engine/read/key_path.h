// Key paths: a counted string whose characters are key components, each itself a counted
// string: 06 01 41 03 61 62 63 is the entry "abc" inside the directory "A". A component of
// length 0 ends a path early. Every component but the last names a directory. The engine
// keeps paths in 128-byte buffers: a path, with the path of a scope put in front, is at
// most 127 bytes; a component at most 63 bytes.
#pragma once

#include <cstdint>

inline constexpr int kKeyPathBuffer = 128;
inline constexpr int kKeyPathMax = 127;
inline constexpr int kComponentMax = 63;
// An opener's tag is C0 + key length, so a directory's key holds at most 62 bytes: 63 would
// give FF, the long-value mark.
inline constexpr int kDirectoryComponentMax = 62;

struct ComponentReader {
  uint8_t consumed;  // bytes of the path used so far, counting its length byte (starts at 1)
  uint8_t more;      // 1 when further bytes follow the current component
  uint8_t component[64];
};

// Takes the next component into the reader; false when none follows (end of the path or a
// zero-length component). REQUIRES: the path passed ValidKeyPath.
[[nodiscard]] bool NextComponent(const uint8_t* path, ComponentReader* reader);
// Appends a component; the caller ensures the result fits 127 bytes.
void AppendComponent(uint8_t* path, const uint8_t* component);
// A path the engine can search: at most 127 bytes, every component up to the end (or up to a
// zero-length one) within the path and at most 63 bytes long. Callers' paths are checked
// with this before a search; a path that fails finds nothing.
[[nodiscard]] bool ValidKeyPath(const uint8_t* path);
// Whether every component that storing the path makes a directory fits an opener: all but
// the last, and the last too when an empty component follows it. REQUIRES: ValidKeyPath.
[[nodiscard]] bool DirectoriesFitOpeners(const uint8_t* path);
// Unsigned byte order of two counted keys; a prefix sorts first. Negative, 0 or positive.
int CompareKeys(const uint8_t* a, const uint8_t* b);
