#include "shell/headless/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool StandardOutputTook(const char* what, const char* kept, std::string* failure) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  // An earlier write may have failed already (the stream keeps its error): its errno is gone.
  const int error = errno;
  if (flushed && !std::ferror(stdout)) {
    return true;
  }
  const char* reason = error == EBADF ? "it is closed"
                       : error != 0   ? std::strerror(error)
                                      : "the output refused it";
  *failure = std::string("zuzararur: ") + what + " cannot be written to standard output: " + reason;
  if (kept != nullptr && kept[0] != 0) {
    *failure += std::string("; ") + kept;
  }
  return false;
}
