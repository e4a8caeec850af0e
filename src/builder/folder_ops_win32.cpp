#include <windows.h>

#include <cstdio>
#include <cstring>

#include "builder/folder_ops.h"
#include "fslayer/file_specs.h"
#include "fslayer/system_failure.h"

OSErr MakeFolder(const char* path) {
  if (CreateDirectoryA(path, nullptr)) {
    return kNoErr;
  }
  OSNoteFailure(FailedOperation::kCreateFolder, path);
  switch (GetLastError()) {
    case ERROR_PATH_NOT_FOUND:
      return kErrDirNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return kErrLocked;
    default:
      return kErrCreateFailed;
  }
}

void DeleteFilesInFolder(const char* path) {
  const size_t length = std::strlen(path);
  const bool separated = length > 0 && path[length - 1] == '\\';
  char pattern[kPathBufferSize + 8];
  std::snprintf(pattern, sizeof pattern, "%s%s*.*", path, separated ? "" : "\\");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  char file[kPathBufferSize + MAX_PATH];
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;  // ".", ".." and subfolders alike
    }
    std::snprintf(file, sizeof file, "%s%s%s", path, separated ? "" : "\\", found.cFileName);
    // DeleteFileA refuses a file marked read-only, so its attributes are reset first.
    SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(file);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void RemoveEmptyFolder(const char* path) {
  RemoveDirectoryA(path);
}
