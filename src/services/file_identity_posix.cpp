#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "services/file_identity.h"

namespace {

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.file = static_cast<uint64_t>(info.st_ino);
  return identity;
}

}  // namespace

bool GetFileIdentity(const char* path, FileIdentity* identity) {
  struct stat info;
  if (path == nullptr || path[0] == 0 || stat(path, &info) != 0) {
    return false;
  }
  *identity = IdentityOf(info);
  return true;
}

bool GetStandardStreamIdentity(int stream, FileIdentity* identity) {
  struct stat info;
  if ((stream != STDOUT_FILENO && stream != STDERR_FILENO) || fstat(stream, &info) != 0) {
    return false;
  }
  *identity = IdentityOf(info);
  return true;
}

// Names are exact natively: "Sales.qb5" and "sales.qb5" are two files.
bool SameFullPathText(const char* first, const char* second) {
  return std::strcmp(first, second) == 0;
}
