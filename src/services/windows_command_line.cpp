#include "services/windows_command_line.h"

#include <cstring>

namespace {

bool IsPairAt(const char* text, size_t i) {
  return text[i] == '\\' && text[i + 1] == '\\';
}

// Our handling of paths that are each enclosed in double quotes: the rules cut one character
// before the next path's drive letter, which leaves the closing quote and a blank behind.
// Blanks and then one closing quote are dropped from the end of every path, so that
// "C:\A.qb5" "D:\B.qb5" gives both paths; a Windows name never ends in a blank.
void DropTrailingQuote(char* path, size_t* length) {
  while (*length > 0 && path[*length - 1] == ' ') {
    --*length;
  }
  if (*length > 0 && path[*length - 1] == '"') {
    --*length;
  }
  path[*length] = 0;
}

}  // namespace

int32_t CountWindowsPathArguments(const char* text) {
  int32_t count = 0;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == ':' || IsPairAt(text, i)) {
      ++count;
    }
  }
  if (length > 0 && text[length - 1] == '\\' && count > 0) {
    --count;
  }
  return count;
}

bool SplitWindowsPathArgument(int32_t n, const char* text, char path[kPathBufferSize]) {
  path[0] = 0;
  const size_t length = std::strlen(text);
  size_t start = 0;
  int32_t found = 0;
  for (size_t i = 0; i < length && found < n; ++i) {
    if (text[i] == ':') {
      ++found;
      start = i > 0 ? i - 1 : i;
    } else if (IsPairAt(text, i)) {
      ++found;
      start = i;
    }
  }
  if (n < 1 || found < n) {
    return false;
  }
  size_t copied = 0;
  char stop = 0;
  for (size_t i = start; i < length; ++i) {
    if (text[i] == ':' && copied != 1) {
      stop = ':';
      break;
    }
    if (IsPairAt(text, i) && copied != 0) {
      stop = '\\';
      break;
    }
    if (copied < kPathBufferSize - 1) {
      path[copied] = text[i];
    }
    ++copied;
  }
  if (copied > kPathBufferSize - 1) {
    copied = kPathBufferSize - 1;
  }
  if (stop == ':') {
    copied = copied >= 2 ? copied - 2 : 0;  // the next drive letter and the separator before it
  } else if (stop == '\\') {
    copied = copied >= 1 ? copied - 1 : 0;  // the separator before the next path
  }
  path[copied] = 0;
  DropTrailingQuote(path, &copied);
  return true;
}
