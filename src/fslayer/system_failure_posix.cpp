#include <sys/stat.h>

#include <cerrno>

#include "fslayer/layer_state.h"
#include "fslayer/system_failure.h"

int32_t CurrentSystemError() {
  return errno;
}

void ResetSystemError() {
  errno = 0;
}

SystemReason ReasonForSystemError(int32_t error) {
  switch (error) {
    case 0:
      return SystemReason::kNone;
    case EIO:
      return SystemReason::kIoError;
    case ENOSPC:
      return SystemReason::kDiskFull;
    case EDQUOT:
      return SystemReason::kQuotaExceeded;
    case EFBIG:
      return SystemReason::kFileTooLarge;
    case EACCES:
      return SystemReason::kAccessDenied;
    case EPERM:
      return SystemReason::kNotPermitted;
    case EROFS:
      return SystemReason::kReadOnlyMedium;
    // The layer's locks (flock) refuse with EWOULDBLOCK; a running program's file with ETXTBSY.
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
      return SystemReason::kInUse;
    case ENOENT:
      return SystemReason::kNotFound;
    case ENOTDIR:
      return SystemReason::kNotAFolder;
    case EISDIR:
      return SystemReason::kIsAFolder;
    case ELOOP:
      return SystemReason::kLinkLoop;
    case ENAMETOOLONG:
      return SystemReason::kNameTooLong;
    case EEXIST:
      return SystemReason::kExists;
    case EMFILE:
    case ENFILE:
      return SystemReason::kTooManyOpen;
    case ENOMEM:
      return SystemReason::kNoMemory;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return SystemReason::kNoMedium;
    default:
      return SystemReason::kOther;
  }
}

SystemReason OSPathProblem(const char* path, bool folderWanted) {
  struct stat info;
  if (stat(path, &info) != 0) {
    // "FILE/" names no folder: the platform says ENOTDIR for the path, which is FILE itself.
    return errno == ENOTDIR && folderWanted ? SystemReason::kIsAFile : ReasonForSystemError(errno);
  }
  if (S_ISDIR(info.st_mode)) {
    return folderWanted ? SystemReason::kNone : SystemReason::kIsAFolder;
  }
  if (folderWanted) {
    return S_ISREG(info.st_mode) ? SystemReason::kIsAFile : SystemReason::kIsADevice;
  }
  return S_ISREG(info.st_mode) ? SystemReason::kNone : SystemReason::kIsADevice;
}
