#include "engine/read/key_path.h"

#include <cstring>

bool NextComponent(const uint8_t* path, ComponentReader* reader) {
  const int length = path[0];
  const int at = reader->consumed;
  if (at > length || path[at] == 0) {
    return false;
  }
  const int count = path[at];
  if (count > kComponentMax || at + count > length) {
    return false;  // not a path ValidKeyPath accepts; never read past it
  }
  std::memcpy(reader->component, path + at, static_cast<size_t>(count) + 1);
  reader->consumed = static_cast<uint8_t>(at + count + 1);
  reader->more = reader->consumed <= length ? 1 : 0;
  return true;
}

void AppendComponent(uint8_t* path, const uint8_t* component) {
  std::memcpy(path + path[0] + 1, component, static_cast<size_t>(component[0]) + 1);
  path[0] = static_cast<uint8_t>(path[0] + component[0] + 1);
}

// The engine checks the limits itself: the file format cannot hold a key above 63 bytes,
// and the search keeps paths in 128-byte buffers, so a longer path can only be refused.
bool ValidKeyPath(const uint8_t* path) {
  if (path == nullptr || path[0] > kKeyPathMax) {
    return false;
  }
  const int length = path[0];
  int at = 1;
  while (at <= length && path[at] != 0) {
    const int count = path[at];
    if (count > kComponentMax || at + count > length) {
      return false;
    }
    at += count + 1;
  }
  return true;
}

bool DirectoriesFitOpeners(const uint8_t* path) {
  const int length = path[0];
  for (int at = 1; at <= length && path[at] != 0; at += path[at] + 1) {
    const bool directory = at + path[at] + 1 <= length;  // as NextComponent's more-follows
    if (directory && path[at] > kDirectoryComponentMax) {
      return false;
    }
  }
  return true;
}

int CompareKeys(const uint8_t* a, const uint8_t* b) {
  const int n = a[0] < b[0] ? a[0] : b[0];
  const int c = n > 0 ? std::memcmp(a + 1, b + 1, static_cast<size_t>(n)) : 0;
  if (c != 0) {
    return c;
  }
  return int{a[0]} - int{b[0]};
}
