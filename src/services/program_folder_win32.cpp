/*
 * Gets both paths from Win32, turning a failure or a path that does not fit into an empty path and
 * false.
 */
#include <windows.h>

#include "services/program_folder.h"

bool PlatformProgramPath(char path[kPathBufferSize]) {
  const DWORD length = GetModuleFileNameA(nullptr, path, kPathBufferSize);
  // A path that had to be cut is reported as the full buffer size.
  if (length == 0 || length >= kPathBufferSize) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool PlatformCurrentDirectory(char path[kPathBufferSize]) {
  const DWORD length = GetCurrentDirectoryA(kPathBufferSize, path);
  if (length == 0 || length >= kPathBufferSize) {
    path[0] = 0;
    return false;
  }
  return true;
}
