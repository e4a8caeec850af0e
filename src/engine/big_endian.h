// Numbers as a database file holds them: big-endian, 16 and 32 bits wide. Block headers,
// child numbers of index separators and the size entry of a big value all use these, in the
// cache, the reads beside it and the values alike, so they are written once here.
// REQUIRES: two (16-bit) or four (32-bit) bytes at `p`; nothing checks a bound.
#pragma once

#include <cstdint>

[[nodiscard]] inline int16_t GetBE16(const uint8_t* p) {
  return static_cast<int16_t>((p[0] << 8) | p[1]);
}

[[nodiscard]] inline int32_t GetBE32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                              (uint32_t{p[2]} << 8) | p[3]);
}

inline void PutBE16(uint8_t* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u >> 8);
  p[1] = static_cast<uint8_t>(u);
}

inline void PutBE32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(u >> (24 - 8 * i));
  }
}
