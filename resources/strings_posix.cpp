/*
 * Looks texts up by number in a table compiled in from strings.def, scanning from the start, so
 * the first entry with a number wins.
 */
#include <cstring>

#include "resources/resource.h"
#include "resources/strings.h"

namespace {

struct StringEntry {
  int32_t number;
  const char* text;
};

constexpr StringEntry kStringTable[] = {
#define ZUZ_STRING(number, text) {number, text},
#include "resources/strings.def"
#undef ZUZ_STRING
};

}  // namespace

int32_t LoadResourceString(int32_t number, char* buffer, int32_t capacity) {
  buffer[0] = 0;
  for (const StringEntry& entry : kStringTable) {
    if (entry.number != number) {
      continue;
    }
    size_t length = std::strlen(entry.text);
    // A longer text is cut: with capacity 8, 7 characters are copied and the zero follows.
    if (length > static_cast<size_t>(capacity - 1)) {
      length = static_cast<size_t>(capacity - 1);
    }
    std::memcpy(buffer, entry.text, length);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
  }
  return 0;
}
