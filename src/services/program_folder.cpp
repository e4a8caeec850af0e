#include "services/program_folder.h"

#include <cstdio>
#include <cstring>

namespace {

// What tests substitute for the program's own folder; empty for the program's own.
char* Override() {
  static char folder[kPathBufferSize] = {};
  return folder;
}

bool EndWithSeparator(char folder[kPathBufferSize]) {
  const size_t length = std::strlen(folder);
  if (length == 0) {
    return false;
  }
  if (folder[length - 1] != kPathSeparator) {
    if (length + 1 >= kPathBufferSize) {
      folder[0] = 0;
      return false;
    }
    folder[length] = kPathSeparator;
    folder[length + 1] = 0;
  }
  return true;
}

}  // namespace

void SetProgramFolderForTesting(const char* folder) {
  char* stored = Override();
  stored[0] = 0;
  if (folder != nullptr && std::strlen(folder) < kPathBufferSize - 1) {
    std::strcpy(stored, folder);
  }
}

bool GetProgramFolder(char folder[kPathBufferSize]) {
  folder[0] = 0;
  if (Override()[0] != 0) {
    std::strcpy(folder, Override());
    return EndWithSeparator(folder);
  }
  char path[kPathBufferSize];
  if (PlatformProgramPath(path)) {
    char* last = std::strrchr(path, kPathSeparator);
    if (last != nullptr) {
      last[1] = 0;
      std::strcpy(folder, path);
      return true;
    }
  }
  if (PlatformCurrentDirectory(folder)) {
    return EndWithSeparator(folder);
  }
  folder[0] = 0;
  return false;
}

namespace {

// "Writable" is decided by trying: a probe file is created exclusively in the folder and
// removed at once. Permission bits, attributes and access lists cannot tell the whole story
// (a read-only file system, a share, an administrator's rights, a folder path that names a
// file), while an attempt answers exactly what the log and the options file will need. The
// name carries the process id so that two runs never take each other's probe, and a probe
// that already exists (left by a crash) counts as a failed attempt rather than being removed.
bool CanMakeFileIn(const char* folder) {
  char probe[kPathBufferSize];
  const int length =
      std::snprintf(probe, sizeof probe, "%s~zuzararur-probe-%ld.tmp", folder, PlatformProcessId());
  return length > 0 && length < kPathBufferSize && PlatformCreateAndRemoveFile(probe);
}

}  // namespace

bool GetToolFilesFolder(char folder[kPathBufferSize]) {
  if (GetProgramFolder(folder) && CanMakeFileIn(folder)) {
    return true;
  }
  // Installed where the user cannot write (under Program Files, say): the user's own folder,
  // so that the log and the options file are kept rather than silently lost.
  if (PlatformUserToolFolder(folder) && CanMakeFileIn(folder)) {
    return true;
  }
  folder[0] = 0;
  return false;
}
