// The folder listing over opendir and readdir.
#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "fslayer/folder_listing.h"

bool OSListFolder(const char* path, FolderEntryVisitor visit, void* context) {
  const size_t length = std::strlen(path);
  if (length == 0 || length >= kPathBufferSize) {
    return false;
  }
  DIR* folder = opendir(path);
  if (folder == nullptr) {
    return false;
  }
  // readdir answers null at the end and on a failure alike; only a failure sets errno.
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      visit(context, entry->d_name);
    }
    errno = 0;
  }
  const bool complete = errno == 0;
  closedir(folder);
  return complete;
}
