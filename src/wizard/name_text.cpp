/*
 * Brings names into the form their next user needs: usable as a file name, short enough to show,
 * or converted between zero-terminated Windows text and counted engine text. Results go into the
 * caller's buffer.
 */
#include "wizard/name_text.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "solution/safe_file_name.h"

// Trims spaces at both ends before replacing forbidden characters. Text that is empty or all
// spaces becomes "_", so the buffer needs at least two bytes.
void CleanFileName(char* text) {
  size_t length = std::strlen(text);
  size_t start = 0;
  while (start < length && text[start] == ' ') {
    ++start;
  }
  while (length > start && text[length - 1] == ' ') {
    --length;
  }
  std::memmove(text, text + start, length - start);
  length -= start;
  text[length] = 0;
  if (length == 0) {
    std::strcpy(text, "_");
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    if (IsForbiddenNameChar(text[i])) {
      text[i] = '_';
    }
  }
}

// Empty text passes, so a caller that needs a name must test the length itself.
bool IsValidFileName(const char* text) {
  for (; *text != 0; ++text) {
    if (IsForbiddenNameChar(*text)) {
      return false;
    }
  }
  return true;
}

void ElideText(const char* text, char* out, int32_t capacity) {
  if (out == nullptr) {
    return;
  }
  out[0] = 0;
  if (text == nullptr || capacity < 4) {
    return;
  }
  // With capacity 10, six characters are copied unchanged, while seven or more give the first
  // seven and the dots.
  const int32_t limit = capacity - 3;
  int32_t copied = 0;
  while (text[copied] != 0 && copied < limit) {
    out[copied] = text[copied];
    ++copied;
  }
  // Reaching the limit marks the text as shortened, even when it ended right there.
  if (copied == limit) {
    std::memcpy(out + copied, "...", 3);
    copied += 3;
  }
  out[copied] = 0;
}

void CountedToWindowsText(const uint8_t* counted, char* out) {
  OSToWindowsChars(counted + 1, out, counted[0]);
  out[counted[0]] = 0;
}

// The length byte and closing zero need capacity + 2 bytes, hence 254 for a 256-byte name.
void WindowsTextToCounted(const char* text, uint8_t* counted, int32_t capacity) {
  int32_t length = static_cast<int32_t>(std::strlen(text));
  if (length > capacity) {
    length = capacity;
  }
  OSToEngineChars(text, counted + 1, length);
  counted[0] = static_cast<uint8_t>(length);
  counted[length + 1] = 0;
}
