/*
 * Treats the whole text as a single path, so only n = 1 can yield one.
 */
#include <cstring>

#include "services/path_arguments.h"

int32_t CountPathArguments(const char* text) {
  return text[0] != 0 ? 1 : 0;
}

bool RawPathArgument(int32_t n, const char* text, char path[kPathBufferSize]) {
  path[0] = 0;
  if (n != 1 || text[0] == 0 || std::strlen(text) >= kPathBufferSize) {
    return false;
  }
  std::strcpy(path, text);
  return true;
}

void ExpandLongPath(char path[kPathBufferSize], char name[kPathBufferSize]) {
  // Without a slash the whole path is the name.
  const char* last = std::strrchr(path, '/');
  std::strcpy(name, last != nullptr ? last + 1 : path);
}
