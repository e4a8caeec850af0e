// Finding the file a path stands for: the path itself, or a shortcut beside it under one of
// two candidate names, and chains of shortcuts to shortcuts.
#include <cstring>

#include "fslayer/native.h"
#include "fslayer/paths.h"

namespace {

constexpr char kLinkExtension[] = ".lnk";
constexpr size_t kLinkExtensionLength = 4;

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
    char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
    if (x != y) {
      return false;
    }
  }
  return *a == *b;
}

// Where the path's extension starts: a "." among its last four characters, searched from
// the end. The search stops at a separator, so that a dot in a folder name ("C:\my.d\x")
// is not taken for an extension of the file, which would send the search to a shortcut
// of another name in the parent folder.
const char* FindExtension(const char* path, size_t length) {
  const size_t stop = length > 4 ? length - 4 : 0;
  for (size_t i = length; i > stop; --i) {
    if (path[i - 1] == '.') {
      return path + i - 1;
    }
    if (path[i - 1] == kPathSeparator) {
      return nullptr;
    }
  }
  return nullptr;
}

// `stem` (its first `stemLength` characters) followed by ".lnk", when that is a path of at
// most 259 characters; it is then tried as a shortcut.
bool TryLinkCandidate(void* window, const char* stem, size_t stemLength,
                      char result[kPathBufferSize], bool directoriesAllowed) {
  if (stemLength + kLinkExtensionLength >= kPathBufferSize) {
    return false;
  }
  char candidate[kPathBufferSize];
  std::memcpy(candidate, stem, stemLength);
  std::memcpy(candidate + stemLength, kLinkExtension, kLinkExtensionLength + 1);
  return ResolveLinkFile(window, candidate, result, directoriesAllowed);
}

}  // namespace

bool Resolve95Shortcut(void* window, const char* path, char result[kPathBufferSize],
                       bool directoriesAllowed) {
  const void* end = std::memchr(path, 0, kPathBufferSize);
  if (end == nullptr) {
    return false;  // 260 characters or more: no candidate fits
  }
  const size_t length = static_cast<size_t>(static_cast<const char*>(end) - path);
  const char* extension = FindExtension(path, length);
  const bool isLink = extension && EqualsIgnoringAsciiCase(extension, kLinkExtension);
  if (!isLink && OSPathExists(path)) {
    std::memcpy(result, path, length + 1);
    return true;
  }
  if (extension && TryLinkCandidate(window, path, static_cast<size_t>(extension - path), result,
                                    directoriesAllowed)) {
    return true;
  }
  return TryLinkCandidate(window, path, length, result, directoriesAllowed);
}

bool FollowShortcutChain(void* window, const char* path, char result[kPathBufferSize],
                         bool directoriesAllowed) {
  char current[kPathBufferSize];
  const void* end = std::memchr(path, 0, kPathBufferSize);
  const size_t length =
      end ? static_cast<size_t>(static_cast<const char*>(end) - path) : kPathBufferSize - 1;
  std::memcpy(current, path, length);
  current[length] = 0;

  bool followed = false;
  for (int step = 0; step < kMaxShortcutSteps; ++step) {
    char next[kPathBufferSize];
    if (!Resolve95Shortcut(window, current, next, directoriesAllowed)) {
      break;
    }
    followed = true;
    if (NativeSamePathText(next, current)) {
      break;
    }
    std::memcpy(current, next, std::strlen(next) + 1);
  }
  std::memcpy(result, current, std::strlen(current) + 1);
  return followed;
}
