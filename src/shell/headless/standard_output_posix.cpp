#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "shell/headless/standard_output.h"

void HoldClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free number is the closed stream's own.
    const int standIn = open("/dev/null", O_RDONLY);
    if (standIn >= 0 && standIn != stream) {
      close(standIn);  // not expected: the streams below it are open
    }
  }
}
