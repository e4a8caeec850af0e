// The structural check's keys and paths: a key held in place, a separator's path packed for
// the level below, and the comparisons and texts the check makes of them. Apart from the walk
// because every part of the check uses them and none of them reads a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/read/node_format.h"

namespace structure_check {

// A key's bytes, at most 63 (a key tag's six bits), held in place: paths and kept keys are
// built for every node, and need no memory of their own this way.
struct Key {
  uint8_t length = 0;
  uint8_t bytes[63] = {};

  static Key Of(const uint8_t* from, size_t n) {
    Key k;
    k.length = static_cast<uint8_t>(n);
    std::memcpy(k.bytes, from, n);
    return k;
  }
  static Key Filled(size_t n, uint8_t byte) {
    Key k;
    k.length = static_cast<uint8_t>(n);
    std::memset(k.bytes, byte, n);
    return k;
  }
  size_t size() const { return length; }
  void push_back(uint8_t byte) { bytes[length++] = byte; }  // only below 63 bytes
};
using Path = std::vector<Key>;

// A kept key against `length` bytes at b (in a block or a packed path): -1, 0 or 1, bytes
// compared unsigned and a key before its extensions.
inline int CompareKeyBytes(const Key& a, const uint8_t* b, int32_t length) {
  const size_t n = static_cast<size_t>(length);
  const int c = std::memcmp(a.bytes, b, a.size() < n ? a.size() : n);
  if (c != 0) {
    return c < 0 ? -1 : 1;
  }
  return a.size() < n ? -1 : a.size() == n ? 0 : 1;
}

inline bool SameBytes(const std::string& a, const uint8_t* b, int32_t length) {
  return a.size() == static_cast<size_t>(length) && std::memcmp(a.data(), b, a.size()) == 0;
}

// Where a decoded entry's key lies: in the block, or for a one-byte key held in the tag, in
// *oneByte.
inline const uint8_t* KeyBytes(const uint8_t* data, const EntryShape& s, uint8_t* oneByte) {
  if (s.keyPosition == 0) {
    *oneByte = static_cast<uint8_t>(s.tag & 0x3F);
    return oneByte;
  }
  return data + s.keyPosition - 1;
}

// A separator's path as it is kept for the level below: each key as its length byte and its
// bytes, in one string (a level keeps one per node, and a short path needs no memory of its
// own this way).
using PackedPath = std::string;

inline void PackKey(PackedPath* path, const Key& k) {
  path->push_back(static_cast<char>(k.length));
  path->append(reinterpret_cast<const char*>(k.bytes), k.length);
}

Path Unpack(const PackedPath& packed);

// ComparePath of a packed path and a path.
int ComparePath(const PackedPath& a, const Path& b);

// Whether a packed path begins with the first `n` keys of `context` and goes on after them
// (with no keys: any path but the empty one, which lies before the whole top level).
bool InsideContext(const PackedPath& path, const Path& context, size_t n);

// A path as the check's texts show it: [41,6263] for the keys "A" and "bc".
std::string ShowPath(const Path& path);

// The key of a decoded entry, wherever it lies.
Key KeyOf(const uint8_t* data, const EntryShape& s);

}  // namespace structure_check
