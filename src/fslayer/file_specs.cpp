#include "fslayer/file_specs.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/native.h"

namespace {

// The length of a NUL-terminated text inside a buffer of `size` bytes; `size` when the
// buffer holds no terminator (such a field is treated as too long, never read past).
size_t BoundedLength(const char* text, size_t size) {
  const void* end = std::memchr(text, 0, size);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : size;
}

}  // namespace

bool OSBuildPath(const FileSpec* spec, char path[kPathBufferSize]) {
  path[0] = 0;
  size_t length = BoundedLength(spec->directory, sizeof spec->directory);
  if (length >= kPathBufferSize) {
    return false;
  }
  if (length > 0) {
    std::memcpy(path, spec->directory, length);
  } else {
    if (!NativeCurrentDirectory(path, kPathBufferSize)) {
      path[0] = 0;
      return false;
    }
    length = std::strlen(path);
    if (length == 0 || path[length - 1] != kPathSeparator) {
      if (length + 1 >= kPathBufferSize) {
        path[0] = 0;
        return false;
      }
      path[length++] = kPathSeparator;
    }
  }
  const size_t nameLength = spec->name[0];
  if (length + nameLength >= kPathBufferSize) {
    path[length] = 0;
    return false;
  }
  std::memcpy(path + length, spec->name + 1, nameLength);
  OSTranslateChars(path + length, static_cast<int32_t>(nameLength), 0, 0);
  path[length + nameLength] = 0;
  return true;
}

bool OSFindFileSpec(const char* path, FileSpec* spec) {
  const size_t pathLength = BoundedLength(path, kPathBufferSize);
  NativeEntry entry;
  const bool found =
      pathLength < kPathBufferSize && NativeFindFirst(path, &entry) == FindResult::kFound;
  // A stored name too long for a counted string cannot be named by a spec; the path then
  // counts as not found rather than yielding a cut name that names another file.
  const size_t nameLength = found ? std::strlen(entry.name) : 0;
  if (!found || nameLength > 255) {
    spec->name[0] = 0;
    const size_t kept = pathLength < kPathBufferSize ? pathLength : kPathBufferSize - 1;
    std::memcpy(spec->directory, path, kept);
    spec->directory[kept] = 0;
    return false;
  }
  const char* lastSeparator = nullptr;
  for (const char* p = path; p < path + pathLength; ++p) {
    if (*p == kPathSeparator) {
      lastSeparator = p;
    }
  }
  const size_t directoryLength = lastSeparator ? static_cast<size_t>(lastSeparator - path) + 1 : 0;
  std::memcpy(spec->directory, path, directoryLength);
  spec->directory[directoryLength] = 0;
  OSToEngineChars(entry.name, spec->name + 1, static_cast<int32_t>(nameLength));
  spec->name[0] = static_cast<uint8_t>(nameLength);
  return true;
}

bool OSSpecOfPath(const char* path, FileSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  const char* separator = std::strrchr(path, kPathSeparator);
  const char* name = separator != nullptr ? separator + 1 : path;
  const size_t directoryLength = static_cast<size_t>(name - path);
  const size_t nameLength = std::strlen(name);
  if (nameLength == 0 || nameLength > 255 || directoryLength >= sizeof spec->directory) {
    return false;
  }
  std::memcpy(spec->directory, path, directoryLength);
  OSToEngineChars(name, spec->name + 1, static_cast<int32_t>(nameLength));
  spec->name[0] = static_cast<uint8_t>(nameLength);
  return true;
}
