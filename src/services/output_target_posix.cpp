#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "services/file_identity.h"
#include "services/output_target.h"

namespace {

// The standard stream that `path` reaches, or -1.
int StandardStreamAt(const char* path) {
  FileIdentity target;
  if (!GetFileIdentity(path, &target)) {
    return -1;
  }
  constexpr int kStreams[] = {STDOUT_FILENO, STDERR_FILENO};
  for (const int stream : kStreams) {
    FileIdentity identity;
    if (GetStandardStreamIdentity(stream, &identity) && identity == target) {
      return stream;
    }
  }
  return -1;
}

int32_t LastError() {
  return errno != 0 ? errno : EIO;
}

}  // namespace

int32_t OpenOutputTarget(const char* path, OutputTarget* target) {
  target->handle = kInvalidHandle;
  const int stream = StandardStreamAt(path);
  if (stream >= 0) {
    const int copy = fcntl(stream, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
      return LastError();
    }
    target->handle = copy;
    target->kind = OutputTargetKind::kStandardStream;
    return 0;
  }
  // O_NOCTTY: a terminal named here must not become the process's controlling terminal.
  // A FIFO waits here for its reader, as a shell's redirection into one does.
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    return LastError();
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int32_t error = LastError();
    close(fd);
    return error;
  }
  if (S_ISREG(info.st_mode)) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      return kOutputTargetHeld;
    }
    if (ftruncate(fd, 0) != 0) {
      const int32_t error = LastError();
      close(fd);
      return error;
    }
    target->kind = OutputTargetKind::kPlainFile;
  } else {
    target->kind = OutputTargetKind::kDeviceOrPipe;
  }
  target->handle = fd;
  return 0;
}

void DescribeSystemError(int32_t error, char* text, size_t size) {
  if (error == kOutputTargetHeld) {
    std::snprintf(text, size, "another program holds it open (another run of the tool?)");
    return;
  }
  std::snprintf(text, size, "%s", std::strerror(static_cast<int>(error)));
}
