#include "solution/safe_file_name.h"

#include <cstring>

#include "fslayer/ascii_case.h"

namespace {

// The device names are reserved as the part before the first dot, blanks after it ignored.
bool IsReservedDeviceName(const char* text) {
  size_t stem = 0;
  while (text[stem] != 0 && text[stem] != '.') {
    ++stem;
  }
  while (stem > 0 && text[stem - 1] == ' ') {
    --stem;
  }
  // Zero-filled and one longer than the longest device name, so the copy is always terminated.
  char upper[5] = {};
  if (stem < 3 || stem > 4) {
    return false;
  }
  for (size_t i = 0; i < stem; ++i) {
    upper[i] = UpperAscii(text[i]);
  }
  if (stem == 3) {
    return std::strcmp(upper, "CON") == 0 || std::strcmp(upper, "PRN") == 0 ||
           std::strcmp(upper, "AUX") == 0 || std::strcmp(upper, "NUL") == 0;
  }
  const bool port = std::strncmp(upper, "COM", 3) == 0 || std::strncmp(upper, "LPT", 3) == 0;
  return port && upper[3] >= '1' && upper[3] <= '9';
}

void ReplaceTrailingDotsAndBlanks(char* text) {
  for (size_t end = std::strlen(text); end > 0 && (text[end - 1] == '.' || text[end - 1] == ' ');
       --end) {
    text[end - 1] = '_';
  }
}

void ReplaceLeadingDots(char* text) {
  for (char* p = text; *p == '.'; ++p) {
    *p = '_';
  }
}

}  // namespace

bool IsForbiddenNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte != 0 && (byte < 0x20 || byte == 0x7F)) {
    return true;
  }
  return c != 0 && std::strchr("\"*/:<>?\\|", c) != nullptr;
}

void MakeSafeExtension(char* text) {
  for (char* p = text; *p != 0; ++p) {
    if (IsForbiddenNameChar(*p)) {
      *p = '_';
    }
  }
  ReplaceTrailingDotsAndBlanks(text);
}

void MakeSafeFileName(char* text, size_t capacity) {
  if (capacity == 0 || text[0] == 0) {
    return;
  }
  bool onlyDotsAndBlanks = true;
  for (char* p = text; *p != 0; ++p) {
    if (IsForbiddenNameChar(*p)) {
      *p = '_';
    }
    if (*p != '.' && *p != ' ') {
      onlyDotsAndBlanks = false;
    }
  }
  if (onlyDotsAndBlanks) {
    if (capacity >= 2) {
      text[0] = '_';
      text[1] = 0;
    }
    return;
  }
  ReplaceLeadingDots(text);
  if (IsReservedDeviceName(text)) {
    size_t length = std::strlen(text);
    if (length + 1 >= capacity) {
      length = capacity - 2;
    }
    std::memmove(text + 1, text, length);
    text[0] = '_';
    text[length + 1] = 0;
  }
}

void MakeSafeNameEnd(char* text) {
  ReplaceTrailingDotsAndBlanks(text);
}
