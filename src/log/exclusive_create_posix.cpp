#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fslayer/fault_plan.h"
#include "log/exclusive_create.h"

int32_t CreateFileExclusively(const char* path) {
  int planned = 0;
  if (FaultDue(FaultKind::kCreate, &planned)) {
    return planned;
  }
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    return errno != 0 ? errno : -1;
  }
  close(descriptor);
  return 0;
}
