/*
 * Finds the folder from three sources in order: the folder set by tests, the program's path cut
 * after its last separator, and the current directory. The test folder sits in one static buffer,
 * so it stays in force until it is set again.
 */
#include "services/program_folder.h"

#include <cstring>

namespace {

// What tests substitute for the program's own folder; empty for the program's own.
char* Override() {
  static char folder[kPathBufferSize] = {};
  return folder;
}

bool EndWithSeparator(char folder[kPathBufferSize]) {
  const size_t length = std::strlen(folder);
  if (length == 0) {
    return false;
  }
  if (folder[length - 1] != kPathSeparator) {
    // The separator and the zero byte must both fit; otherwise the folder is emptied, not cut.
    if (length + 1 >= kPathBufferSize) {
      folder[0] = 0;
      return false;
    }
    folder[length] = kPathSeparator;
    folder[length + 1] = 0;
  }
  return true;
}

}  // namespace

void SetProgramFolderForTesting(const char* folder) {
  char* stored = Override();
  stored[0] = 0;
  // The limit leaves room for the separator that GetProgramFolder may add.
  if (folder != nullptr && std::strlen(folder) < kPathBufferSize - 1) {
    std::strcpy(stored, folder);
  }
}

bool GetProgramFolder(char folder[kPathBufferSize]) {
  folder[0] = 0;
  if (Override()[0] != 0) {
    std::strcpy(folder, Override());
    return EndWithSeparator(folder);
  }
  char path[kPathBufferSize];
  if (PlatformProgramPath(path)) {
    char* last = std::strrchr(path, kPathSeparator);
    if (last != nullptr) {
      // Keeps the separator: "/opt/tool/app" becomes "/opt/tool/".
      last[1] = 0;
      std::strcpy(folder, path);
      return true;
    }
  }
  if (PlatformCurrentDirectory(folder)) {
    return EndWithSeparator(folder);
  }
  folder[0] = 0;
  return false;
}
