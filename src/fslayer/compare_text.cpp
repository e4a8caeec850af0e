#include "fslayer/compare_text.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/layer_state.h"
#include "fslayer/native.h"

namespace {

constexpr int32_t kMaxCount = 255;

// Fills a scratch buffer with at most 255 bytes, a terminator after them, and converts it to
// the Windows character set; the comparison then reads it as text up to the first 0 byte.
const char* PrepareScratch(char* scratch, const void* bytes, int32_t count) {
  if (count > kMaxCount) {
    count = kMaxCount;
  } else if (count < 0) {
    count = 0;
  }
  if (count > 0) {
    std::memcpy(scratch, bytes, static_cast<size_t>(count));
  }
  scratch[count] = 0;
  OSTranslateChars(scratch, count, 0, 0);
  return scratch;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

}  // namespace

int OSCompareText(const void* first, const void* second, int32_t firstCount, int32_t secondCount,
                  bool equality, bool caseSensitive) {
  FsLayerState& state = LayerState();
  const char* a = PrepareScratch(state.compareScratch[0], first, firstCount);
  const char* b = PrepareScratch(state.compareScratch[1], second, secondCount);
  const int sign = Sign(NativeCompareText(a, b, caseSensitive));
  if (equality) {
    return sign == 0 ? 1 : 0;
  }
  return sign;
}

int OSCompareStr(const uint8_t* first, const uint8_t* second) {
  return OSCompareText(first + 1, second + 1, first[0], second[0], false, true);
}

int OSCompareBytes(const void* first, const void* second, int32_t firstCount, int32_t secondCount) {
  return OSCompareText(first, second, firstCount, secondCount, false, true);
}

int OSEqualStrNoCase(const uint8_t* first, const uint8_t* second) {
  return OSCompareText(first + 1, second + 1, first[0], second[0], true, false);
}
