#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/program_folder.h"

bool PlatformProgramPath(char path[kPathBufferSize]) {
  const ssize_t length = readlink("/proc/self/exe", path, kPathBufferSize - 1);
  if (length <= 0 || length >= kPathBufferSize - 1) {
    path[0] = 0;
    return false;
  }
  path[length] = 0;
  return true;
}

bool PlatformCurrentDirectory(char path[kPathBufferSize]) {
  if (getcwd(path, kPathBufferSize) == nullptr) {
    path[0] = 0;
    return false;
  }
  return true;
}

long PlatformProcessId() {
  return static_cast<long>(getpid());
}

bool PlatformCreateAndRemoveFile(const char* path) {
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    return false;
  }
  close(descriptor);
  return unlink(path) == 0;
}

bool PlatformUserToolFolder(char folder[kPathBufferSize]) {
  folder[0] = 0;
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string path;
  // Only an absolute folder counts; a relative one is ignored as if unset.
  if (state != nullptr && state[0] == '/') {
    path = state;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return false;
    }
    path = std::string(home) + "/.local/state";
  }
  path += "/quillbase-zuzararur/";
  if (path.size() >= kPathBufferSize) {
    return false;
  }
  // Folders made here are the user's own: state folders are private to their user.
  for (size_t slash = 1; slash < path.size(); ++slash) {
    if (path[slash] == '/' && path[slash - 1] != '/') {
      const std::string part = path.substr(0, slash);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
      }
    }
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  std::memcpy(folder, path.c_str(), path.size() + 1);
  return true;
}
