// Natively a shortcut is a symbolic link whose name ends in .lnk. Its target is the path
// the link holds, taken relative to the link's folder when it is relative, and counts only
// when an entry exists there. One link is followed per call: a link to another .lnk link
// yields that link, so that chains are followed (and cut after 20 steps) by the callers,
// as with the platform's shortcuts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "fslayer/paths.h"

bool ResolveLinkFile(void* /*window*/, const char* linkPath, char result[kPathBufferSize],
                     bool directoriesAllowed) {
  result[0] = 0;
  struct stat info;
  if (lstat(linkPath, &info) != 0 || !S_ISLNK(info.st_mode)) {
    return false;
  }
  char target[kPathBufferSize];
  const ssize_t length = readlink(linkPath, target, sizeof target);
  if (length <= 0 || length >= kPathBufferSize) {
    return false;
  }
  target[length] = 0;

  char resolved[kPathBufferSize];
  size_t folderLength = 0;
  if (target[0] != '/') {
    const char* separator = std::strrchr(linkPath, '/');
    folderLength = separator ? static_cast<size_t>(separator - linkPath) + 1 : 0;
  }
  if (folderLength + static_cast<size_t>(length) >= kPathBufferSize) {
    return false;
  }
  std::memcpy(resolved, linkPath, folderLength);
  std::memcpy(resolved + folderLength, target, static_cast<size_t>(length) + 1);

  if (lstat(resolved, &info) != 0) {
    return false;
  }
  if (!directoriesAllowed && stat(resolved, &info) == 0 && S_ISDIR(info.st_mode)) {
    return false;
  }
  std::memcpy(result, resolved, std::strlen(resolved) + 1);
  return true;
}
