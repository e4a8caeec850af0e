/*
 * Makes temporary folders and shortcuts with POSIX calls, taking /tmp when TMPDIR is unset or
 * empty; mkdtemp writes the unique name into the pattern in place.
 */
#include <unistd.h>

#include <cstdlib>

#include "test_folder.h"

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base && *base ? base : "/tmp";
  pattern += "/zuzfs-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool MakeShortcut(const std::string& linkPath, const std::string& target) {
  return symlink(target.c_str(), linkPath.c_str()) == 0;
}
