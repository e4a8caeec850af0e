// Boyer-Moore-Horspool search for the placeholder markers of the runtime payloads.
//
// A search table is built once per marker: 256 shifts, every byte's shift being the marker
// length except for bytes of the marker, where byte b shifts by length - 1 - (the position of
// its last occurrence). The marker's last byte therefore has shift 0, and only a byte with
// shift 0 under the scan's cursor starts a comparison.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaxMarkerLength = 32;

struct MarkerSearch {
  int32_t length = 0;  // 1 to kMaxMarkerLength once built
  uint8_t bytes[kMaxMarkerLength] = {};
  uint8_t shift[256] = {};
};

// REQUIRES: 1 <= length <= kMaxMarkerLength.
void BuildMarkerSearch(const uint8_t* marker, int32_t length, MarkerSearch* table);

// The first byte of the first occurrence lying wholly in [start, end), or nullptr when there
// is none (also when fewer than the marker's length of bytes lie between them).
const uint8_t* FindMarker(const uint8_t* start, const uint8_t* end, const MarkerSearch* table);
