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
  std::memset(record + kRecordKeyLengthOffset, 0, 1 + kRecordKeyCapacity + 4);
  record[kRecordKeyLengthOffset] = static_cast<uint8_t>(length);
  uint8_t* stored = record + kRecordKeyOffset;
  OSToEngineChars(s.bindingKey + 1, stored, length);
  uint8_t running = kBindingKeySeed;
  uint32_t sum = static_cast<uint32_t>(length);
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
