#include "builder/update/reference_text.h"

#include <cstring>

namespace {

// The position of the last ":" in the path, -1 when there is none.
int32_t LastColon(const uint8_t* path, int32_t length) {
  for (int32_t at = length - 1; path != nullptr && at >= 0; --at) {
    if (path[at] == ':') {
      return at;
    }
  }
  return -1;
}

}  // namespace

void NamePartOf(const uint8_t* value, int32_t length, uint8_t* name) {
  name[0] = 0;
  if (value == nullptr || length <= 0) {
    return;
  }
  int32_t held = value[0];
  if (held > length - 1) {
    held = length - 1;
  }
  name[0] = static_cast<uint8_t>(held);
  std::memcpy(name + 1, value + 1, static_cast<size_t>(held));
}

bool NameAfterLastColon(const uint8_t* path, int32_t length, uint8_t* name) {
  const int32_t colon = LastColon(path, length);
  if (colon < 0) {
    return false;
  }
  const int32_t after = length - 1 - colon;
  name[0] = static_cast<uint8_t>(after < 255 ? after : 255);
  std::memcpy(name + 1, path + colon + 1, name[0]);
  return true;
}

int32_t KeptPathLength(const uint8_t* path, int32_t length) {
  return LastColon(path, length) + 1;
}
