// The binding key as the options record carries it. Each stored byte is the XOR of the
// starting value and every key byte up to and including its own; the check sum is the key
// length plus the sum of the stored bytes. The stand-in runtime decodes the record with the
// same starting value, so the two must change together.
#pragma once

#include <cstdint>

// The starting value is a fixed byte with bits set in both halves, so that even a key of
// one character never stores itself in the clear.
inline constexpr uint8_t kBindingKeySeed = 0xA5;

// Writes the solution's binding key (converted to the engine set), encoded, and its check
// sum into bytes 2 to 37 of the options record.
void EncodeBindingKey();
// The key that `record` (an options record) carries, decoded back into the Windows character
// set as a counted string (at most 31 characters). False, with an empty key, when its length
// is out of range or its check sum does not match the stored bytes.
[[nodiscard]] bool DecodeBindingKey(const uint8_t* record, uint8_t* key);
