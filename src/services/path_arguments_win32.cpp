/*
 * Hands the counting and splitting of a text to the Windows command-line code, and expands short
 * path components by looking each one up on disk. The expansion grows in a buffer of its own, and
 * the path is replaced only after the last lookup, so a failure halfway leaves it as given.
 */
#include <windows.h>

#include <cstring>

#include "services/path_arguments.h"
#include "services/windows_command_line.h"

int32_t CountPathArguments(const char* text) {
  return CountWindowsPathArguments(text);
}

bool RawPathArgument(int32_t n, const char* text, char path[kPathBufferSize]) {
  return SplitWindowsPathArgument(n, text, path);
}

void ExpandLongPath(char path[kPathBufferSize], char name[kPathBufferSize]) {
  const char* last = std::strrchr(path, '\\');
  // Set before any early return, so that a path left unexpanded still gives its last component.
  std::strcpy(name, last != nullptr ? last + 1 : path);
  // Only a path of the form letter, ":", backslash is expanded: network and relative paths
  // stay as they are.
  if (path[0] == 0 || path[0] == '\\' || path[1] != ':' || path[2] != '\\') {
    return;
  }
  char expanded[kPathBufferSize];
  std::memcpy(expanded, path, 3);
  size_t used = 3;
  const char* component = path + 3;
  char longName[kPathBufferSize] = {};
  while (*component != 0) {
    const char* end = std::strchr(component, '\\');
    const size_t length =
        end != nullptr ? static_cast<size_t>(end - component) : std::strlen(component);
    if (used + length >= kPathBufferSize) {
      return;
    }
    std::memcpy(expanded + used, component, length);
    expanded[used + length] = 0;
    WIN32_FIND_DATAA found;
    // The search text is the part expanded so far plus this component: for "C:\PROGRA~1" the entry
    // found may be "Program Files".
    HANDLE search = FindFirstFileA(expanded, &found);
    if (search == INVALID_HANDLE_VALUE) {
      return;  // a component that does not exist keeps the path as it was given
    }
    FindClose(search);
    const size_t longLength = std::strlen(found.cFileName);
    if (used + longLength + 1 >= kPathBufferSize) {
      return;
    }
    std::memcpy(expanded + used, found.cFileName, longLength + 1);
    std::strcpy(longName, found.cFileName);
    used += longLength;
    // A trailing separator ends the walk too and is not copied: "C:\DIR\" comes out as "C:\DIR".
    if (end == nullptr || end[1] == 0) {
      break;
    }
    expanded[used++] = '\\';
    expanded[used] = 0;
    component = end + 1;
  }
  std::strcpy(path, expanded);
  std::strcpy(name, longName);
}
