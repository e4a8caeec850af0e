// The folder listing over FindFirstFileA and FindNextFileA: the names in the Windows
// character set, as every other path of the tool.
#include <windows.h>

#include <cstring>

#include "fslayer/folder_listing.h"

bool OSListFolder(const char* path, FolderEntryVisitor visit, void* context) {
  const size_t length = std::strlen(path);
  if (length == 0 || length >= kPathBufferSize) {
    return false;
  }
  // The folder's path, its separator and "*": room for a path of the longest length.
  char pattern[kPathBufferSize + 2];
  std::memcpy(pattern, path, length);
  size_t end = length;
  if (pattern[end - 1] != '\\' && pattern[end - 1] != '/') {
    pattern[end++] = '\\';
  }
  pattern[end++] = '*';
  pattern[end] = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    // A folder without "." and ".." (a drive's root) that holds nothing finds no file; the
    // attributes tell it from a path that names no folder at all.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path);
    return error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
      visit(context, found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}
