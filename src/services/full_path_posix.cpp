#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "services/full_path.h"

namespace {

// Appends the components of `text` to `out` (which ends without a separator), each after a
// separator, skipping empty and "." components. False when `out` would overflow.
bool AppendComponents(const char* text, char* out, size_t* used) {
  const char* p = text;
  while (*p != 0) {
    while (*p == '/') {
      ++p;
    }
    const char* end = std::strchr(p, '/');
    const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    const bool dot = length == 1 && p[0] == '.';
    if (length > 0 && !dot) {
      if (*used + 1 + length >= kPathBufferSize) {
        return false;
      }
      out[(*used)++] = '/';
      std::memcpy(out + *used, p, length);
      *used += length;
      out[*used] = 0;
    }
    p += length;
  }
  return true;
}

}  // namespace

bool MakeFullPath(const char* path, char full[kPathBufferSize]) {
  full[0] = 0;
  if (path[0] == 0) {
    return false;
  }
  size_t used = 0;
  if (path[0] != '/') {
    char current[kPathBufferSize];
    // Without a current directory a relative path names nothing that a full one could.
    if (getcwd(current, sizeof current) == nullptr || !AppendComponents(current, full, &used)) {
      return false;
    }
  }
  if (!AppendComponents(path, full, &used)) {
    full[0] = 0;
    return false;
  }
  const size_t length = std::strlen(path);
  // A path that ends in a separator names a folder and keeps it; the root is "/".
  if (used == 0 || (path[length - 1] == '/' && used + 1 < kPathBufferSize)) {
    full[used++] = '/';
    full[used] = 0;
  }
  return true;
}

bool IsPlainFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}
