#include "builder/runtime/marker_search.h"

#include <cstddef>
#include <cstring>

void BuildMarkerSearch(const uint8_t* marker, int32_t length, MarkerSearch* table) {
  table->length = length;
  std::memcpy(table->bytes, marker, static_cast<size_t>(length));
  std::memset(table->shift, static_cast<int>(length), sizeof table->shift);
  // Later positions overwrite earlier ones, so each byte keeps the shift of its last
  // occurrence.
  for (int32_t j = 0; j < length; ++j) {
    table->shift[marker[j]] = static_cast<uint8_t>(length - 1 - j);
  }
}

const uint8_t* FindMarker(const uint8_t* start, const uint8_t* end, const MarkerSearch* table) {
  const int32_t length = table->length;
  if (length <= 0 || end - start < length) {
    return nullptr;
  }
  // `at` indexes the byte aligned with the marker's last byte; offsets rather than pointers,
  // so that a shift past the end never forms a pointer outside the data.
  const ptrdiff_t size = end - start;
  ptrdiff_t at = length - 1;
  while (at < size) {
    const uint8_t shift = table->shift[start[at]];
    if (shift != 0) {
      at += shift;
      continue;
    }
    const uint8_t* first = start + (at - (length - 1));
    if (std::memcmp(first, table->bytes, static_cast<size_t>(length - 1)) == 0) {
      return first;
    }
    ++at;
  }
  return nullptr;
}
