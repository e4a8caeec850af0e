// Natively the shared MIME database stands in for the file-type registry: a glob "*.ext"
// in one of its glob lists means that another application's type owns the extension.
// Lines read "weight:type:glob[:flags]" (globs2) or "type:glob" (globs); the glob "*.ext"
// is compared without regard to case, as Windows compares extensions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wizard/file_types.h"

namespace {

bool SameTextNoCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) {
      return false;
    }
  }
  return true;
}

// Finds the type of "*.<extension>" in one glob list; false when the file is missing.
bool FindInGlobList(const std::string& file, bool weighted, const char* extension, char* type,
                    int32_t capacity) {
  FILE* list = std::fopen(file.c_str(), "r");
  if (list == nullptr) {
    return false;
  }
  const size_t extensionLength = std::strlen(extension);
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, list) != nullptr) {
    if (line[0] == '#') {
      continue;
    }
    line[std::strcspn(line, "\r\n")] = 0;
    char* field = line;
    if (weighted) {
      field = std::strchr(field, ':');
      if (field == nullptr) {
        continue;
      }
      ++field;
    }
    char* glob = std::strchr(field, ':');
    if (glob == nullptr) {
      continue;
    }
    *glob++ = 0;
    char* flags = std::strchr(glob, ':');
    if (flags != nullptr) {
      *flags = 0;
    }
    if (glob[0] == '*' && glob[1] == '.' && std::strlen(glob + 2) == extensionLength &&
        SameTextNoCase(glob + 2, extension, extensionLength)) {
      std::snprintf(type, static_cast<size_t>(capacity), "%s", field);
      found = true;
    }
  }
  std::fclose(list);
  return found;
}

}  // namespace

FileTypeAnswer LookUpPlatformFileType(const char* extension, char* type, int32_t capacity) {
  std::string folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home != nullptr && home[0] != 0) {
    folders = std::string(home) + ":";
  } else if (const char* user = std::getenv("HOME"); user != nullptr) {
    folders = std::string(user) + "/.local/share:";
  }
  const char* shared = std::getenv("XDG_DATA_DIRS");
  folders += shared != nullptr && shared[0] != 0 ? shared : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) {
      end = folders.size();
    }
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() &&
        (FindInGlobList(folder + "/mime/globs2", true, extension, type, capacity) ||
         FindInGlobList(folder + "/mime/globs", false, extension, type, capacity))) {
      return FileTypeAnswer::kHasType;
    }
    start = end + 1;
  }
  return FileTypeAnswer::kUnknown;
}
