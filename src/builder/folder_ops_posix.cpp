#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "builder/folder_ops.h"
#include "fslayer/file_specs.h"
#include "fslayer/system_failure.h"

OSErr MakeFolder(const char* path) {
  if (mkdir(path, 0777) == 0) {
    return kNoErr;
  }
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

void DeleteFilesInFolder(const char* path) {
  DIR* folder = opendir(path);
  if (folder == nullptr) {
    return;
  }
  char file[kPathBufferSize + 256];
  const size_t length = std::strlen(path);
  const bool separated = length > 0 && path[length - 1] == '/';
  while (const struct dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    std::snprintf(file, sizeof file, "%s%s%s", path, separated ? "" : "/", entry->d_name);
    struct stat info;
    // lstat looks at a symbolic link itself, so a link to a folder is unlinked like a file and its
    // target keeps its contents.
    if (lstat(file, &info) == 0 && !S_ISDIR(info.st_mode)) {
      unlink(file);
    }
  }
  closedir(folder);
}

void RemoveEmptyFolder(const char* path) {
  rmdir(path);
}
