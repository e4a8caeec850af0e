#include "services/path_arguments.h"

#include <cstring>

#include "fslayer/paths.h"

void GetPathArgument(int32_t n, const char* text, char name[kPathBufferSize],
                     char path[kPathBufferSize]) {
  name[0] = 0;
  if (!RawPathArgument(n, text, path)) {
    path[0] = 0;
    return;
  }
  // A chain of shortcuts is followed up to 20 steps; a shortcut to itself ends it.
  char target[kPathBufferSize];
  if (FollowShortcutChain(nullptr, path, target, false)) {
    std::memcpy(path, target, kPathBufferSize);
  }
  ExpandLongPath(path, name);
}
