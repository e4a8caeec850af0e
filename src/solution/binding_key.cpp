/*
 * Stores the solution's binding key in the options record and reads it back. Encoding chains each
 * byte to the stored one before it; decoding undoes the chain and hands out the key only when the
 * length and the sum agree.
 */
#include "solution/binding_key.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "solution/solution_state.h"

void EncodeBindingKey() {
  SolutionDescription& s = Solution();
  uint8_t* record = s.optionsRecord;
  int length = s.bindingKey[0];
  if (length > kRecordKeyCapacity) {
    length = kRecordKeyCapacity;
  }
  // Clears the length, key and check sum fields together, so a shorter key leaves no bytes of an
  // earlier one behind.
  std::memset(record + kRecordKeyLengthOffset, 0, 1 + kRecordKeyCapacity + 4);
  record[kRecordKeyLengthOffset] = static_cast<uint8_t>(length);
  uint8_t* stored = record + kRecordKeyOffset;
  OSToEngineChars(s.bindingKey + 1, stored, length);
  uint8_t running = kBindingKeySeed;
  uint32_t sum = static_cast<uint32_t>(length);
  // Converted bytes 0x41, 0x42 are stored as 0xE4, 0xA6; the sum is 2 + 228 + 166 = 396, written
  // as 00 00 01 8C.
  for (int i = 0; i < length; ++i) {
    running = static_cast<uint8_t>(running ^ stored[i]);
    stored[i] = running;
    sum += running;
  }
  uint8_t* check = record + kRecordCheckSumOffset;
  check[0] = static_cast<uint8_t>(sum >> 24);
  check[1] = static_cast<uint8_t>(sum >> 16);
  check[2] = static_cast<uint8_t>(sum >> 8);
  check[3] = static_cast<uint8_t>(sum);
}

bool DecodeBindingKey(const uint8_t* record, uint8_t* key) {
  // Emptied first, so that both refusals below leave an empty key.
  key[0] = 0;
  const int length = record[kRecordKeyLengthOffset];
  if (length > kRecordKeyCapacity) {
    return false;
  }
  const uint8_t* stored = record + kRecordKeyOffset;
  uint32_t sum = static_cast<uint32_t>(length);
  uint8_t previous = kBindingKeySeed;
  uint8_t plain[kRecordKeyCapacity];
  for (int i = 0; i < length; ++i) {
    plain[i] = static_cast<uint8_t>(stored[i] ^ previous);
    // The chain runs over stored bytes: 0xA6 ^ 0xE4 gives back 0x42.
    previous = stored[i];
    sum += stored[i];
  }
  const uint8_t* check = record + kRecordCheckSumOffset;
  const uint32_t stamped = static_cast<uint32_t>(check[0]) << 24 |
                           static_cast<uint32_t>(check[1]) << 16 |
                           static_cast<uint32_t>(check[2]) << 8 | check[3];
  if (stamped != sum) {
    return false;
  }
  OSToWindowsChars(plain, key + 1, length);
  key[0] = static_cast<uint8_t>(length);
  return true;
}
