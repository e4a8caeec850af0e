#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    errno = planned;
  } else if (mkdir(path, 0777) == 0) {
    return kNoErr;
  }
  *taken = errno == EEXIST;
  OSNoteFailure(FailedOperation::kCreateFolder, path);
  switch (errno) {
    case ENOENT:
      return kErrDirNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrLocked;
    default:
      return kErrCreateFailed;
  }
}

namespace {

// A deletion or removal the fault plan fails answers as the platform's would.
bool DeletionRefused() {
  int planned = 0;
  if (!FaultDue(FaultKind::kDelete, &planned)) {
    return false;
  }
  errno = planned;
  return true;
}

}  // namespace

bool DeleteFilesInFolder(const char* path, char* left) {
  DIR* folder = opendir(path);
  if (folder == nullptr) {
    std::snprintf(left, kPathBufferSize + 256, "%s", path);
    return errno == ENOENT;
  }
  bool all = true;
  char file[kPathBufferSize + 256];
  const size_t length = std::strlen(path);
  const bool separated = length > 0 && path[length - 1] == '/';
  while (const struct dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    std::snprintf(file, sizeof file, "%s%s%s", path, separated ? "" : "/", entry->d_name);
    struct stat info;
    if (lstat(file, &info) == 0 && !S_ISDIR(info.st_mode) &&
        (DeletionRefused() || unlink(file) != 0) && all) {
      std::memcpy(left, file, sizeof file);
      all = false;
    }
  }
  closedir(folder);
  return all;
}

bool RemoveEmptyFolder(const char* path) {
  return !DeletionRefused() && rmdir(path) == 0;
}
