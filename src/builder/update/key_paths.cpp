/*
 * Builds counted key paths in the caller's buffer and reads a directory's keys in batches. The
 * appends all go through AppendBytes, which keeps the first byte equal to the number of bytes
 * after it, so a new buffer needs ClearKeyPath first.
 */
#include "builder/update/key_paths.h"

#include <cstring>

namespace {

constexpr int kMaxComponentLength = 63;

bool AppendBytes(uint8_t* path, const uint8_t* bytes, int32_t length) {
  if (length < 1 || length > kMaxComponentLength || path[0] + 1 + length > 255) {
    return false;
  }
  // The next component starts just past the bytes in use: NAME appended to 04 01 20 01 05 puts its
  // length at offset 5 and makes the first byte 9.
  uint8_t* end = path + 1 + path[0];
  end[0] = static_cast<uint8_t>(length);
  std::memcpy(end + 1, bytes, static_cast<size_t>(length));
  path[0] = static_cast<uint8_t>(path[0] + 1 + length);
  return true;
}

}  // namespace

void ClearKeyPath(uint8_t* path) {
  path[0] = 0;
}

bool AppendByteComponent(uint8_t* path, uint8_t value) {
  return AppendBytes(path, &value, 1);
}

bool AppendTagComponent(uint8_t* path, const char tag[5]) {
  return AppendBytes(path, reinterpret_cast<const uint8_t*>(tag), 4);
}

bool AppendCountedComponent(uint8_t* path, const uint8_t* component) {
  return AppendBytes(path, component + 1, component[0]);
}

bool AppendKeyPath(uint8_t* path, const uint8_t* other) {
  // Components go in one by one, so a failure partway takes back those already added by restoring
  // the length byte.
  const uint8_t saved = path[0];
  for (int32_t at = 1; at <= other[0];) {
    const int32_t length = other[at];
    if (at + length > other[0] || !AppendBytes(path, other + at + 1, length)) {
      path[0] = saved;
      return false;
    }
    at += 1 + length;
  }
  return true;
}

bool ReadDirectoryKeys(EngineId db, const uint8_t* directoryPath, EngineId pointer,
                       const DirectoryKey* after, DirectoryKey* keys, int32_t capacity,
                       int32_t* count) {
  *count = 0;
  if (!LocalGetPtr(db, directoryPath, pointer)) {
    return false;
  }
  // Raw output throughout: a counted read stops a walk at the first long value.
  uint8_t value[1010];
  int32_t length = 0;
  // Getting the last key again sets the pointer there, so LocalNext continues after it.
  if (after != nullptr && !LocalGet(pointer, after->path, value, &length)) {
    return true;  // the last key of the previous batch is gone: nothing after it is known
  }
  while (*count < capacity) {
    DirectoryKey& key = keys[*count];
    std::memset(key.path, 0, sizeof key.path);
    if (!LocalNext(pointer, key.path, value, &length)) {
      break;
    }
    ++*count;
  }
  return true;
}
