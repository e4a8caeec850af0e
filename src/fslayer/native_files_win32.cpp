// The Win32 platform under the layer.
#include <windows.h>

#include <cstring>

#include "fslayer/fault_plan.h"
#include "fslayer/native.h"

namespace {

// A call the fault plan fails: the thread's last error is set as the system would set it, so
// that what follows classifies the error as it would a real one.
bool Faulted(FaultKind kind) {
  int error = 0;
  if (!FaultDue(kind, &error)) {
    return false;
  }
  SetLastError(static_cast<DWORD>(error));
  return true;
}

// Undoes the cast NativeOpenExisting makes when it stores a HANDLE as an OSHandle.
HANDLE Win32Handle(OSHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// A missing file in an existing folder gives ERROR_FILE_NOT_FOUND, which falls to kOther; only a
// missing folder counts as a path error.
NativeError ClassifyOpenError(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
      return NativeError::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
      return NativeError::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
      return NativeError::kSharingViolation;
    default:
      return NativeError::kOther;
  }
}

}  // namespace

FindResult NativeFindFirst(const char* path, NativeEntry* entry) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_PATH_NOT_FOUND ? FindResult::kDirectoryNotFound
                                                  : FindResult::kNotFound;
  }
  // Only the first match is wanted, so the search ends here; a search handle needs FindClose, not
  // CloseHandle.
  FindClose(search);
  // cFileName holds MAX_PATH (260) characters, the same as entry->name, so copying the full array
  // stays within both.
  std::memcpy(entry->name, found.cFileName, sizeof entry->name);
  entry->name[sizeof entry->name - 1] = 0;
  entry->isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  entry->size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
  return FindResult::kFound;
}

// A drive root such as "C:\": a search finds nothing there, its attributes tell.
bool NativeIsRootPath(const char* path, size_t length) {
  // The length must count the trailing separator: "C:\" has length 3 with its colon at index 1,
  // while a bare "C:" fails the length test.
  return length > 2 && path[length - 2] == ':';
}

bool NativeRootExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool NativeCurrentDirectory(char* buffer, size_t size) {
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
  // When the buffer is too small the call returns the size it needs, terminator included, so a
  // result of `size` or more is a failure just as 0 is.
  return length > 0 && length < size;
}

NativeError NativeOpenExisting(const char* path, uint8_t mode, OSHandle* handle) {
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  if (mode == kOpenReadWrite) {
    access = GENERIC_READ | GENERIC_WRITE;
  } else if (mode == kOpenShared) {
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
  HANDLE file = Faulted(FaultKind::kOpen)
                    ? INVALID_HANDLE_VALUE
                    : CreateFileA(path, access, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return ClassifyOpenError(GetLastError());
  }
  *handle = reinterpret_cast<OSHandle>(file);
  return NativeError::kNone;
}

bool NativeCreateEmpty(const char* path, bool temporary) {
  if (Faulted(FaultKind::kCreate)) {
    return false;
  }
  const DWORD attributes = temporary ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  CloseHandle(file);
  return true;
}

bool NativeDeleteFile(const char* path) {
  return !Faulted(FaultKind::kDelete) && DeleteFileA(path) != 0;
}

bool NativeMoveFile(const char* from, const char* to) {
  return !Faulted(FaultKind::kRename) && MoveFileA(from, to) != 0;
}

bool NativeSeek(OSHandle handle, int64_t offset, int method, int64_t* position) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER reached;
  // Methods 0, 1 and 2 equal FILE_BEGIN, FILE_CURRENT and FILE_END, so the number passes through
  // unchanged once its range is checked. On failure `*position` is left alone.
  if (method < 0 || method > 2 ||
      !SetFilePointerEx(Win32Handle(handle), distance, &reached, static_cast<DWORD>(method))) {
    return false;
  }
  *position = reached.QuadPart;
  return true;
}

bool NativeRead(OSHandle handle, void* buffer, int32_t count, int32_t* done) {
  DWORD moved = 0;
  if (Faulted(FaultKind::kRead)) {
    *done = 0;
    return false;
  }
  const BOOL ok = ReadFile(Win32Handle(handle), buffer, static_cast<DWORD>(count), &moved, nullptr);
  *done = static_cast<int32_t>(moved);
  return ok != 0;
}

bool NativeWrite(OSHandle handle, const void* buffer, int32_t count, int32_t* done) {
  DWORD moved = 0;
  if (Faulted(FaultKind::kWrite)) {
    *done = 0;
    return false;
  }
  const BOOL ok =
      WriteFile(Win32Handle(handle), buffer, static_cast<DWORD>(count), &moved, nullptr);
  *done = static_cast<int32_t>(moved);
  return ok != 0;
}

namespace {

// Splits the position into two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh 1. The
// zeroed record leaves no event set.
OVERLAPPED At(int64_t position) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return at;
}

// The errors with which a seek refuses a handle or a position.
bool IsPlacementError(DWORD error) {
  return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_PARAMETER ||
         error == ERROR_NEGATIVE_SEEK;
}

// Must run before any other Win32 call, because it reads the last error of the transfer just made.
NativeTransfer Outcome(BOOL ok, DWORD moved) {
  if (ok) {
    return NativeTransfer::kDone;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_HANDLE_EOF) {
    return NativeTransfer::kDone;  // at or past the end, a positioned read says so this way
  }
  // Once bytes have moved the position was evidently accepted, so a later error is a failed
  // transfer, never an unplaced one.
  return moved == 0 && IsPlacementError(error) ? NativeTransfer::kUnplaced
                                               : NativeTransfer::kFailed;
}

}  // namespace

// An offset in the OVERLAPPED record of a synchronous handle places the transfer without a
// SetFilePointerEx of its own. The file pointer still ends after the bytes moved, which no
// caller relies on (file_ops.h), so it is neither saved nor restored.
NativeTransfer NativeReadAt(OSHandle handle, void* buffer, int32_t count, int64_t position,
                            int32_t* done) {
  OVERLAPPED at = At(position);
  DWORD moved = 0;
  if (Faulted(FaultKind::kRead)) {
    *done = 0;
    return Outcome(FALSE, 0);
  }
  const BOOL ok = ReadFile(Win32Handle(handle), buffer, static_cast<DWORD>(count), &moved, &at);
  *done = static_cast<int32_t>(moved);
  return Outcome(ok, moved);
}

NativeTransfer NativeWriteAt(OSHandle handle, const void* buffer, int32_t count, int64_t position,
                             int32_t* done) {
  OVERLAPPED at = At(position);
  DWORD moved = 0;
  if (Faulted(FaultKind::kWrite)) {
    *done = 0;
    return Outcome(FALSE, 0);
  }
  const BOOL ok = WriteFile(Win32Handle(handle), buffer, static_cast<DWORD>(count), &moved, &at);
  *done = static_cast<int32_t>(moved);
  return Outcome(ok, moved);
}

bool NativeFileLength(OSHandle handle, uint64_t* length) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Win32Handle(handle), &size)) {
    return false;
  }
  *length = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool NativeSetEndHere(OSHandle handle) {
  return !Faulted(FaultKind::kSetLength) && SetEndOfFile(Win32Handle(handle)) != 0;
}

bool NativeFlush(OSHandle handle) {
  return !Faulted(FaultKind::kFlush) && FlushFileBuffers(Win32Handle(handle)) != 0;
}

bool NativeClose(OSHandle handle) {
  // The handle is closed also when the plan fails the call, so that a failed close leaks
  // nothing, as a close that fails on a device leaves the handle invalid all the same.
  const bool closed = CloseHandle(Win32Handle(handle)) != 0;
  return !Faulted(FaultKind::kClose) && closed;
}

DriveKind NativeDriveKind(const char* path) {
  // The drive named by the path's first character; a path without a drive letter (a
  // network path) is on no local drive.
  if (path[0] == 0 || path[1] != ':') {
    return DriveKind::kOther;
  }
  // GetDriveTypeA expects a root with its trailing backslash, so one is built from the letter
  // alone: "D:\data\x" asks about "D:\".
  const char root[] = {path[0], ':', '\\', 0};
  switch (GetDriveTypeA(root)) {
    case DRIVE_FIXED:
      return DriveKind::kFixed;
    case DRIVE_REMOVABLE:
      return DriveKind::kRemovable;
    case DRIVE_CDROM:
      return DriveKind::kCdRom;
    // Network drives, RAM disks and letters without a volume end up here.
    default:
      return DriveKind::kOther;
  }
}

bool NativeTempFileName(const char* directory, const char* prefix, unsigned unique,
                        char result[kPathBufferSize]) {
  // With a nonzero `unique` the call only forms the name and does not check whether it is taken;
  // zero would make Windows pick a number and create the file.
  return GetTempFileNameA(directory, prefix, unique, result) != 0;
}
