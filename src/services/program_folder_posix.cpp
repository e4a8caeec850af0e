/*
 * Asks the system for the running program's path and the current directory.
 */
#include <unistd.h>

#include <cstring>

#include "services/program_folder.h"

bool PlatformProgramPath(char path[kPathBufferSize]) {
  const ssize_t length = readlink("/proc/self/exe", path, kPathBufferSize - 1);
  // readlink cuts a long path silently and writes no zero byte, so a full buffer counts as
  // failure.
  if (length <= 0 || length >= kPathBufferSize - 1) {
    path[0] = 0;
    return false;
  }
  path[length] = 0;
  return true;
}

bool PlatformCurrentDirectory(char path[kPathBufferSize]) {
  if (getcwd(path, kPathBufferSize) == nullptr) {
    path[0] = 0;
    return false;
  }
  return true;
}
