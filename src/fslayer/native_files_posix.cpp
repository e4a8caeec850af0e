// The POSIX platform under the layer. Stand-ins for what POSIX lacks:
// - Names are exact. A search matches only the name as given (case-sensitively, since one
//   folder may hold both "Sales.qb5" and "SALES.QB5"), so "the name as stored" is the name
//   given, or the entry a wildcard matched. "?" and "*" may be characters of a name here, so
//   only a name that does not exist as written is searched for as a pattern.
// - Sharing rules come from advisory whole-file locks (flock) that every open of this layer
//   takes: mode 0 (read and write, others may read) takes an exclusive lock, the other
//   read-only modes a shared one, and "U" (others may also write) none. So, as on Windows,
//   a second mode-0 or a mode-1 open of a file open in mode 0 is refused as busy, while "U"
//   opens always get in. Create and delete respect the locks too; rename does not.
// - Every drive is a fixed disk; the temporary-file attribute and the random-access hint
//   become a normal file and posix_fadvise(POSIX_FADV_RANDOM).
// - Only regular files open: directories, devices and pipes are refused as locked (a pipe
//   would otherwise block the open).
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fslayer/fault_plan.h"
#include "fslayer/native.h"

namespace {

// A call the fault plan fails: errno is set as the platform would set it, so that what follows
// classifies the error as it would a real one.
bool Faulted(FaultKind kind) {
  int error = 0;
  if (!FaultDue(kind, &error)) {
    return false;
  }
  errno = error;
  return true;
}

int Descriptor(OSHandle handle) {
  return static_cast<int>(handle);
}

bool HasWildcard(const char* text) {
  return std::strpbrk(text, "*?") != nullptr;
}

// The folder part of `path` ("." for a bare name) and a pointer to its last component.
const char* SplitFolder(const char* path, char folder[kPathBufferSize]) {
  const char* separator = std::strrchr(path, '/');
  if (separator == nullptr) {
    std::strcpy(folder, ".");
    return path;
  }
  const size_t length = separator == path ? 1 : static_cast<size_t>(separator - path);
  std::memcpy(folder, path, length);
  folder[length] = 0;
  return separator + 1;
}

bool IsFolder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void DescribeEntry(const char* path, const char* name, NativeEntry* entry) {
  std::strcpy(entry->name, name);
  struct stat info;
  // A symbolic link reports what it points at; one that points nowhere is still an entry.
  if (stat(path, &info) != 0 && lstat(path, &info) != 0) {
    std::memset(&info, 0, sizeof info);
  }
  entry->isDirectory = S_ISDIR(info.st_mode);
  // Folders have no size of their own to report, as on Windows.
  entry->size = !entry->isDirectory && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

FindResult FindByPattern(const char* folder, const char* pattern, NativeEntry* entry) {
  DIR* listing = opendir(folder);
  if (listing == nullptr) {
    return FindResult::kDirectoryNotFound;
  }
  FindResult result = FindResult::kNotFound;
  while (const dirent* item = readdir(listing)) {
    if (fnmatch(pattern, item->d_name, 0) != 0) {
      continue;
    }
    char path[kPathBufferSize];
    if (std::snprintf(path, sizeof path, "%s/%s", folder, item->d_name) >=
        static_cast<int>(sizeof path)) {
      continue;
    }
    DescribeEntry(path, item->d_name, entry);
    result = FindResult::kFound;
    break;
  }
  closedir(listing);
  return result;
}

NativeError ClassifyOpenError(int error) {
  switch (error) {
    case ENOTDIR:
      return NativeError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return NativeError::kAccessDenied;
    default:
      return NativeError::kOther;
  }
}

// An exclusive lock can be had right now: nobody holds the file open through this layer.
bool NobodyHoldsOpen(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    return true;
  }
  return errno != EWOULDBLOCK;  // a file system without locks does not refuse
}

}  // namespace

FindResult NativeFindFirst(const char* path, NativeEntry* entry) {
  const size_t length = std::strlen(path);
  if (length == 0 || length >= kPathBufferSize || path[length - 1] == '/') {
    return FindResult::kNotFound;
  }
  char folder[kPathBufferSize];
  const char* name = SplitFolder(path, folder);
  struct stat info;
  if (lstat(path, &info) != 0) {
    // "?" and "*" are characters a name may hold here: a name that exists as written is
    // that file, and only one that does not is a pattern, so that a search never answers
    // with another file of the folder that the name happens to match.
    if (HasWildcard(name)) {
      return FindByPattern(folder, name, entry);
    }
    return errno == ENOTDIR || !IsFolder(folder) ? FindResult::kDirectoryNotFound
                                                 : FindResult::kNotFound;
  }
  DescribeEntry(path, name, entry);
  return FindResult::kFound;
}

bool NativeIsRootPath(const char* path, size_t length) {
  return length == 1 && path[0] == '/';
}

bool NativeRootExists(const char* path) {
  return IsFolder(path);
}

bool NativeCurrentDirectory(char* buffer, size_t size) {
  return getcwd(buffer, size) != nullptr;
}

NativeError NativeOpenExisting(const char* path, uint8_t mode, OSHandle* handle) {
  const int access = mode == kOpenReadWrite ? O_RDWR : O_RDONLY;
  const int fd =
      Faulted(FaultKind::kOpen) ? -1 : open(path, access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return ClassifyOpenError(errno);
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return NativeError::kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (mode != kOpenShared) {
    const int lock = mode == kOpenReadWrite ? LOCK_EX : LOCK_SH;
    if (flock(fd, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      return NativeError::kSharingViolation;
    }
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  *handle = fd;
  return NativeError::kNone;
}

bool NativeCreateEmpty(const char* path, bool /*temporary*/) {
  if (Faulted(FaultKind::kCreate)) {
    return false;
  }
  // A file this call brings into being is removed again when the rest fails, so that a failed
  // create leaves no empty file behind (a rename's placeholder would otherwise stay in the
  // folder under the name the file had).
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool madeHere = true;
  int fd = open(path, kFlags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    madeHere = false;
    fd = open(path, kFlags);
  }
  if (fd < 0) {
    return false;
  }
  // Truncation waits until the lock shows that no open of this layer holds the file.
  struct stat info;
  const bool made = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && NobodyHoldsOpen(fd) &&
                    !Faulted(FaultKind::kSetLength) && ftruncate(fd, 0) == 0;
  const bool closed = close(fd) == 0;
  if (madeHere && !(made && closed)) {
    unlink(path);
  }
  return made && closed;
}

bool NativeDeleteFile(const char* path) {
  if (Faulted(FaultKind::kDelete)) {
    return false;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    const bool free = NobodyHoldsOpen(fd);
    close(fd);
    if (!free) {
      return false;
    }
  }
  return unlink(path) == 0;
}

bool NativeMoveFile(const char* from, const char* to) {
  if (Faulted(FaultKind::kRename)) {
    return false;
  }
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
#endif
  // Without an atomic no-replace move: refuse an existing target, then move.
  struct stat info;
  return lstat(to, &info) != 0 && errno == ENOENT && rename(from, to) == 0;
}

bool NativeSeek(OSHandle handle, int64_t offset, int method, int64_t* position) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (method < 0 || method > 2) {
    return false;
  }
  const off_t reached = lseek(Descriptor(handle), static_cast<off_t>(offset), kWhence[method]);
  if (reached < 0) {
    return false;
  }
  *position = reached;
  return true;
}

bool NativeRead(OSHandle handle, void* buffer, int32_t count, int32_t* done) {
  auto* bytes = static_cast<char*>(buffer);
  *done = 0;
  if (Faulted(FaultKind::kRead)) {
    return false;
  }
  while (*done < count) {
    const ssize_t got = read(Descriptor(handle), bytes + *done, static_cast<size_t>(count - *done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;  // end of file
    }
    *done += static_cast<int32_t>(got);
  }
  return true;
}

bool NativeWrite(OSHandle handle, const void* buffer, int32_t count, int32_t* done) {
  const auto* bytes = static_cast<const char*>(buffer);
  *done = 0;
  if (Faulted(FaultKind::kWrite)) {
    return false;
  }
  while (*done < count) {
    const ssize_t put =
        write(Descriptor(handle), bytes + *done, static_cast<size_t>(count - *done));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    *done += static_cast<int32_t>(put);
  }
  return true;
}

namespace {

// The errors with which lseek refuses a descriptor or a position: a positioned transfer
// that fails with one of them before anything moved failed where the seek used to.
bool IsPlacementError(int error) {
  return error == EBADF || error == ESPIPE || error == EINVAL || error == EOVERFLOW;
}

}  // namespace

// pread and pwrite leave the descriptor's position alone, so a transfer at an explicit
// position costs one system call. At least one call is made, so that a transfer of nothing
// still tells a bad descriptor from a good one.
NativeTransfer NativeReadAt(OSHandle handle, void* buffer, int32_t count, int64_t position,
                            int32_t* done) {
  auto* bytes = static_cast<char*>(buffer);
  *done = 0;
  if (Faulted(FaultKind::kRead)) {
    return NativeTransfer::kFailed;
  }
  do {
    const ssize_t got = pread(Descriptor(handle), bytes + *done, static_cast<size_t>(count - *done),
                              static_cast<off_t>(position + *done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return *done == 0 && IsPlacementError(errno) ? NativeTransfer::kUnplaced
                                                   : NativeTransfer::kFailed;
    }
    if (got == 0) {
      break;  // end of file
    }
    *done += static_cast<int32_t>(got);
  } while (*done < count);
  return NativeTransfer::kDone;
}

NativeTransfer NativeWriteAt(OSHandle handle, const void* buffer, int32_t count, int64_t position,
                             int32_t* done) {
  const auto* bytes = static_cast<const char*>(buffer);
  *done = 0;
  if (Faulted(FaultKind::kWrite)) {
    return NativeTransfer::kFailed;
  }
  do {
    const ssize_t put =
        pwrite(Descriptor(handle), bytes + *done, static_cast<size_t>(count - *done),
               static_cast<off_t>(position + *done));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put < 0) {
      return *done == 0 && IsPlacementError(errno) ? NativeTransfer::kUnplaced
                                                   : NativeTransfer::kFailed;
    }
    if (put == 0 && count > 0) {
      return NativeTransfer::kFailed;
    }
    *done += static_cast<int32_t>(put);
  } while (*done < count);
  return NativeTransfer::kDone;
}

bool NativeFileLength(OSHandle handle, uint64_t* length) {
  struct stat info;
  if (fstat(Descriptor(handle), &info) != 0) {
    return false;
  }
  *length = static_cast<uint64_t>(info.st_size);
  return true;
}

bool NativeSetEndHere(OSHandle handle) {
  if (Faulted(FaultKind::kSetLength)) {
    return false;
  }
  const off_t here = lseek(Descriptor(handle), 0, SEEK_CUR);
  return here >= 0 && ftruncate(Descriptor(handle), here) == 0;
}

bool NativeFlush(OSHandle handle) {
  if (Faulted(FaultKind::kFlush)) {
    return false;
  }
  return fsync(Descriptor(handle)) == 0;
}

bool NativeClose(OSHandle handle) {
  // A close that fails has still released the descriptor, as Linux's close does.
  const bool closed = close(Descriptor(handle)) == 0;
  return !Faulted(FaultKind::kClose) && closed;
}

DriveKind NativeDriveKind(const char* /*path*/) {
  return DriveKind::kFixed;
}

bool NativeTempFileName(const char* directory, const char* prefix, unsigned unique,
                        char result[kPathBufferSize]) {
  // The platform's pattern: the folder, up to three characters of prefix, the unique
  // number in hexadecimal, ".TMP".
  const int length =
      std::snprintf(result, kPathBufferSize, "%s%.3s%X.TMP", directory, prefix, unique & 0xFFFFu);
  return length > 0 && length < kPathBufferSize;
}
