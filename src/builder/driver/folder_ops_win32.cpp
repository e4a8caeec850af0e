#include <windows.h>

#include <cstdio>
#include <cstring>

#include "builder/driver/folder_ops.h"
#include "fslayer/fault_plan.h"
#include "fslayer/file_specs.h"
#include "fslayer/system_failure.h"

OSErr MakeFolder(const char* path, bool* taken) {
  *taken = false;
  int planned = 0;
  if (FaultDue(FaultKind::kMakeFolder, &planned)) {
    SetLastError(static_cast<DWORD>(planned));
  } else if (CreateDirectoryA(path, nullptr)) {
    return kNoErr;
  }
  const DWORD error = GetLastError();
  *taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  OSNoteFailure(FailedOperation::kCreateFolder, path);
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
      return kErrDirNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return kErrLocked;
    default:
      return kErrCreateFailed;
  }
}

namespace {

// A deletion or removal the fault plan fails answers as the system's would.
bool DeletionRefused() {
  int planned = 0;
  if (!FaultDue(FaultKind::kDelete, &planned)) {
    return false;
  }
  SetLastError(static_cast<DWORD>(planned));
  return true;
}

}  // namespace

bool DeleteFilesInFolder(const char* path, char* left) {
  const size_t length = std::strlen(path);
  const bool separated = length > 0 && path[length - 1] == '\\';
  char pattern[kPathBufferSize + 8];
  std::snprintf(pattern, sizeof pattern, "%s%s*.*", path, separated ? "" : "\\");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    std::snprintf(left, kPathBufferSize + 256, "%s", path);
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  bool all = true;
  char file[kPathBufferSize + MAX_PATH];
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;  // ".", ".." and subfolders alike
    }
    std::snprintf(file, sizeof file, "%s%s%s", path, separated ? "" : "\\", found.cFileName);
    SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
    if ((DeletionRefused() || !DeleteFileA(file)) && all) {
      std::snprintf(left, kPathBufferSize + 256, "%s", file);
      all = false;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return all;
}

bool RemoveEmptyFolder(const char* path) {
  return !DeletionRefused() && RemoveDirectoryA(path) != 0;
}
