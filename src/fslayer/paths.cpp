// Same-file tests, existence tests and path pieces.
#include "fslayer/paths.h"

#include <cstring>

#include "fslayer/compare_text.h"
#include "fslayer/native.h"

namespace {

// One step outwards: the innermost component of `directory` in its stored form, and
// `directory` shortened to its parent (with its trailing separator). The component stays
// empty once the directory no longer ends with a separator or is not found.
void TakeInnermostComponent(char directory[kPathBufferSize], uint8_t component[256]) {
  component[0] = 0;
  const size_t length = std::strlen(directory);
  if (length == 0 || directory[length - 1] != kPathSeparator) {
    return;
  }
  directory[length - 1] = 0;
  FileSpec found;
  if (OSFindFileSpec(directory, &found)) {
    std::memcpy(component, found.name, static_cast<size_t>(found.name[0]) + 1);
    std::memcpy(directory, found.directory, std::strlen(found.directory) + 1);
  }
}

void CopyDirectory(const FileSpec* spec, char directory[kPathBufferSize]) {
  const void* end = std::memchr(spec->directory, 0, kPathBufferSize);
  const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - spec->directory)
                            : kPathBufferSize - 1;
  std::memcpy(directory, spec->directory, length);
  directory[length] = 0;
}

}  // namespace

bool OSSameFile(const FileSpec* a, const FileSpec* b) {
  if (OSCompareStr(a->name, b->name) != 0) {
    return false;
  }
  char directoryA[kPathBufferSize];
  char directoryB[kPathBufferSize];
  CopyDirectory(a, directoryA);
  CopyDirectory(b, directoryB);
  // Every step that finds a component shortens both directories, so the walk ends; the
  // bound only guards against a platform that reports a directory as its own parent.
  for (int step = 0; step < kPathBufferSize; ++step) {
    uint8_t componentA[256];
    uint8_t componentB[256];
    TakeInnermostComponent(directoryA, componentA);
    TakeInnermostComponent(directoryB, componentB);
    if (OSCompareStr(componentA, componentB) != 0) {
      return false;
    }
    if (componentA[0] == 0) {
      return true;
    }
  }
  return false;
}

bool OSPathExists(const char* path) {
  NativeEntry entry;
  return std::memchr(path, 0, kPathBufferSize) != nullptr &&
         NativeFindFirst(path, &entry) == FindResult::kFound;
}

bool OSIsDirectory(const char* path) {
  const void* end = std::memchr(path, 0, kPathBufferSize);
  if (end == nullptr) {
    return false;
  }
  char copy[kPathBufferSize];
  size_t length = static_cast<size_t>(static_cast<const char*>(end) - path);
  std::memcpy(copy, path, length + 1);
  if (length > 0 && copy[length - 1] == kPathSeparator) {
    if (NativeIsRootPath(copy, length)) {
      return NativeRootExists(copy);
    }
    copy[--length] = 0;
  }
  NativeEntry entry;
  return NativeFindFirst(copy, &entry) == FindResult::kFound && entry.isDirectory;
}

void OSAddBackslash(char* path) {
  const size_t length = std::strlen(path);
  // An empty path stays empty: a lone separator would name the root instead.
  if (length == 0 || path[length - 1] == kPathSeparator) {
    return;
  }
  path[length] = kPathSeparator;
  path[length + 1] = 0;
}

const char* OSLastComponent(const char* path) {
  const char* last = std::strrchr(path, kPathSeparator);
  if (last == nullptr || last == path || last[1] == 0) {
    return path;
  }
  return last + 1;
}

char* OSLastComponent(char* path) {
  return const_cast<char*>(OSLastComponent(static_cast<const char*>(path)));
}
