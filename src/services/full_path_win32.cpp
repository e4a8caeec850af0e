/*
 * Answers both path questions with Win32 ANSI calls.
 */
#include <windows.h>

#include "services/full_path.h"

bool MakeFullPath(const char* path, char full[kPathBufferSize]) {
  full[0] = 0;
  if (path[0] == 0) {
    return false;
  }
  const DWORD length = GetFullPathNameA(path, kPathBufferSize, full, nullptr);
  // When the buffer is too small, GetFullPathNameA returns the size it needs, not zero, so both
  // results must be tested.
  if (length == 0 || length >= static_cast<DWORD>(kPathBufferSize)) {
    full[0] = 0;
    return false;
  }
  return true;
}

bool IsPlainFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}
