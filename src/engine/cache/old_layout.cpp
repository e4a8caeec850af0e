#include "engine/cache/old_layout.h"

#include <cstring>

#include "engine/big_endian.h"
#include "engine/cache/block_cache.h"

namespace {

void PutHeader(uint8_t* slot, int16_t level, uint16_t prev, uint16_t next, int16_t first,
               int16_t used) {
  slot[0] = static_cast<uint8_t>(static_cast<uint16_t>(level) >> 8);
  slot[1] = static_cast<uint8_t>(level);
  slot[2] = slot[3] = 0;  // prev and next are widened with zeros
  slot[4] = static_cast<uint8_t>(prev >> 8);
  slot[5] = static_cast<uint8_t>(prev);
  slot[6] = slot[7] = 0;
  slot[8] = static_cast<uint8_t>(next >> 8);
  slot[9] = static_cast<uint8_t>(next);
  slot[10] = static_cast<uint8_t>(static_cast<uint16_t>(first) >> 8);
  slot[11] = static_cast<uint8_t>(first);
  slot[12] = static_cast<uint8_t>(static_cast<uint16_t>(used) >> 8);
  slot[13] = static_cast<uint8_t>(used);
}

// Rewrites the entries of an old index node; returns the bytes written. Each separator grows
// by two bytes, so 502 old bytes never need more than the 1010 of a current node.
int ConvertIndexEntries(const uint8_t* in, int used, uint8_t* out) {
  int p = 0;
  int w = 0;
  while (p < used) {
    const uint8_t tag = in[p];
    int keyLength = 0;
    bool separator = false;
    if (tag <= 0x3F) {
      keyLength = tag;
      separator = true;
    } else if (tag <= 0x7F) {
      separator = true;
    } else if (tag != 0xC0) {
      keyLength = tag & 0x3F;
    }
    const int entryLength = 1 + keyLength + (separator ? 3 : 0);  // old value: 02 hi lo
    if (p + entryLength > used || w + entryLength + (separator ? 2 : 0) > kBlockDataSize) {
      break;  // an entry past the used bytes: keep what converted whole
    }
    std::memcpy(out + w, in + p, static_cast<size_t>(1 + keyLength));
    w += 1 + keyLength;
    if (separator) {
      const uint8_t* child = in + p + 1 + keyLength + 1;  // the old length byte is dropped
      out[w++] = 0x04;
      out[w++] = 0x00;
      out[w++] = 0x00;
      out[w++] = child[0];
      out[w++] = child[1];
    }
    p += entryLength;
  }
  return w;
}

}  // namespace

void ConvertOldBlock(const uint8_t old[512], uint8_t slot[1024]) {
  const int16_t level = GetBE16(old);
  const auto prev = static_cast<uint16_t>(GetBE16(old + 2));
  const auto next = static_cast<uint16_t>(GetBE16(old + 4));
  const int16_t first = GetBE16(old + 6);
  const int16_t used = GetBE16(old + 8);
  const uint8_t* data = old + kOldBlockHeaderSize;
  uint8_t* out = slot + kBlockHeaderSize;
  std::memset(out, 0, kBlockDataSize);
  if (used > kOldBlockDataSize || level < 0 || used < first) {
    std::memcpy(out, data, kOldBlockDataSize);
    PutHeader(slot, 0, prev, next, first, kOldBlockDataSize);
    return;
  }
  if (level == 0) {
    if (used > 0) {
      std::memcpy(out, data, static_cast<size_t>(used));
    }
    PutHeader(slot, level, prev, next, first, used);
    return;
  }
  const int written = used > 0 ? ConvertIndexEntries(data, used, out) : 0;
  PutHeader(slot, level, prev, next, first, static_cast<int16_t>(written));
}
