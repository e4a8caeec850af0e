/*
 * Takes the place of read() and fails it for one armed file, matched by device and inode, so other
 * paths to that file count too.
 */
#include "common/failing_reads_posix.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct FailingFile {
  bool armed = false;
  dev_t device = 0;
  ino_t inode = 0;
  int64_t from = 0;
};
FailingFile failing;

bool ReadFails(int fd) {
  if (!failing.armed) {
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_dev != failing.device || info.st_ino != failing.inode) {
    return false;
  }
  // Only the start counts: with `from` 100, a 50-byte read at 90 still goes to the system.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  return at >= failing.from;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (ReadFails(fd)) {
    errno = EIO;
    return -1;
  }
  // A plain read() here would call this function again without end.
  return syscall(SYS_read, fd, buffer, count);
}

bool FailReadsOf(const std::string& path, int64_t from) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    return false;
  }
  failing.device = info.st_dev;
  failing.inode = info.st_ino;
  failing.from = from;
  failing.armed = true;
  return true;
}

void StopFailingReads() {
  failing.armed = false;
}
