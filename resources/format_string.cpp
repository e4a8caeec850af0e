/*
 * Expands a string resource by copying its pattern and replacing each %hs or %d, in order, with
 * the next ready-made text from values.
 */
#include <cstring>

#include "resources/strings.h"

int32_t FormatResourceString(int32_t number, char* buffer, int32_t capacity,
                             const char* const* values, int32_t valueCount) {
  char pattern[1024];
  LoadResourceString(number, pattern, sizeof pattern);
  int32_t out = 0;
  int32_t next = 0;
  auto put = [&](char c) {
    // One byte stays reserved for the terminator: capacity 8 holds 7 characters, and the rest is
    // dropped.
    if (out < capacity - 1) {
      buffer[out++] = c;
    }
  };
  for (const char* p = pattern; *p != 0;) {
    size_t placeholder = 0;
    if (std::strncmp(p, "%hs", 3) == 0) {
      placeholder = 3;
    } else if (std::strncmp(p, "%d", 2) == 0) {
      placeholder = 2;
    }
    if (placeholder != 0 && next < valueCount) {
      for (const char* v = values[next]; *v != 0; ++v) {
        put(*v);
      }
      ++next;
      p += placeholder;
      continue;
    }
    put(*p++);
  }
  buffer[out] = 0;
  return out;
}
