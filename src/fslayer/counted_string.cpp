// Counted string operations. Callers keep results within 255 characters; where a caller gets
// that wrong the result is cut at 255 rather than written past a 256-byte buffer.
#include "fslayer/counted_string.h"

#include <climits>
#include <cstring>

namespace {

constexpr int kMaxLength = 255;

int CappedLength(int length) {
  return length > kMaxLength ? kMaxLength : length;
}

bool IsCSpace(uint8_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void OSCopyStr(const uint8_t* source, uint8_t* destination) {
  // An empty string travels with the byte after its length byte; callers that copy fixed
  // records rely on the two bytes.
  const size_t bytes = source[0] == 0 ? 2 : static_cast<size_t>(source[0]) + 1;
  std::memmove(destination, source, bytes);
}

void OSConcatStr(uint8_t* destination, const uint8_t* first, const uint8_t* second) {
  const int firstLength = first[0];
  const int secondLength = CappedLength(firstLength + second[0]) - firstLength;
  if (destination != first) {
    std::memmove(destination + 1, first + 1, static_cast<size_t>(firstLength));
  }
  std::memmove(destination + 1 + firstLength, second + 1, static_cast<size_t>(secondLength));
  destination[0] = static_cast<uint8_t>(firstLength + secondLength);
}

void OSConcatStr3(uint8_t* destination, const uint8_t* first, const uint8_t* second,
                  const uint8_t* third) {
  // Built in a scratch string so that `destination` may also be `first`.
  uint8_t joined[256];
  OSConcatStr(joined, first, second);
  OSConcatStr(joined, joined, third);
  std::memcpy(destination, joined, static_cast<size_t>(joined[0]) + 1);
}

void OSInsertStr(const uint8_t* insert, uint8_t* target, int position) {
  const int targetLength = target[0];
  if (position < 1) {
    position = 1;
  } else if (position > targetLength + 1) {
    position = targetLength + 1;
  }
  const int insertLength = CappedLength(targetLength + insert[0]) - targetLength;
  const int tail = targetLength - (position - 1);
  std::memmove(target + position + insertLength, target + position, static_cast<size_t>(tail));
  std::memmove(target + position, insert + 1, static_cast<size_t>(insertLength));
  target[0] = static_cast<uint8_t>(targetLength + insertLength);
}

void OSNumToString(int32_t number, uint8_t* destination) {
  char digits[12];
  int length = 0;
  // Work on the magnitude as 64 bits so that the most negative number has one too.
  int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int out = 1;
  if (number < 0) {
    destination[out++] = '-';
  }
  while (length > 0) {
    destination[out++] = static_cast<uint8_t>(digits[--length]);
  }
  destination[0] = static_cast<uint8_t>(out - 1);
}

void OSStringToNum(const uint8_t* source, int32_t* number) {
  const int length = source[0];
  const uint8_t* text = source + 1;
  int i = 0;
  while (i < length && IsCSpace(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Digits beyond the 32-bit range saturate at the nearest limit, as the text-to-long
  // conversion does with a 32-bit long; the magnitude stops growing once past the limit.
  int64_t magnitude = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(INT32_MAX) + 1;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (magnitude <= kLimit) {
      magnitude = magnitude * 10 + (text[i] - '0');
    }
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) {
    value = INT32_MAX;
  } else if (value < INT32_MIN) {
    value = INT32_MIN;
  }
  *number = static_cast<int32_t>(value);
}

void OSSetStr(uint8_t* destination, const char* text) {
  const size_t length = strnlen(text, kMaxLength);
  std::memcpy(destination + 1, text, length);
  destination[0] = static_cast<uint8_t>(length);
}
