#include <windows.h>

#include <cstring>

#include "fslayer/layer_state.h"
#include "fslayer/system_failure.h"

// Not in every SDK's headers.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

int32_t CurrentSystemError() {
  return static_cast<int32_t>(GetLastError());
}

void ResetSystemError() {
  SetLastError(ERROR_SUCCESS);
}

SystemReason ReasonForSystemError(int32_t error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_SUCCESS:
      return SystemReason::kNone;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
      return SystemReason::kIoError;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemReason::kDiskFull;
    case ERROR_DISK_QUOTA_EXCEEDED:
      return SystemReason::kQuotaExceeded;
    case ERROR_FILE_TOO_LARGE:
      return SystemReason::kFileTooLarge;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
      return SystemReason::kAccessDenied;
    case ERROR_NOT_SUPPORTED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return SystemReason::kNotPermitted;
    case ERROR_WRITE_PROTECT:
      return SystemReason::kReadOnlyMedium;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_USER_MAPPED_FILE:
      return SystemReason::kInUse;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return SystemReason::kNotFound;
    case ERROR_DIRECTORY:
      return SystemReason::kNotAFolder;
    case ERROR_CANT_RESOLVE_FILENAME:
      return SystemReason::kLinkLoop;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return SystemReason::kNameTooLong;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return SystemReason::kExists;
    case ERROR_TOO_MANY_OPEN_FILES:
      return SystemReason::kTooManyOpen;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return SystemReason::kNoMemory;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
      return SystemReason::kNoMedium;
    default:
      return SystemReason::kOther;
  }
}

SystemReason OSPathProblem(const char* path, bool folderWanted) {
  // A folder's path may end with its separator; the attributes are those of the name
  // without it (a drive's root keeps it).
  char name[kPathBufferSize];
  const size_t length = strnlen(path, sizeof name - 1);
  std::memcpy(name, path, length);
  name[length] = 0;
  if (length > 3 && (name[length - 1] == '\\' || name[length - 1] == '/')) {
    name[length - 1] = 0;
  }
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_DIRECTORY && folderWanted
               ? SystemReason::kIsAFile
               : ReasonForSystemError(static_cast<int32_t>(error));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return folderWanted ? SystemReason::kNone : SystemReason::kIsAFolder;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return SystemReason::kIsADevice;
  }
  return folderWanted ? SystemReason::kIsAFile : SystemReason::kNone;
}
