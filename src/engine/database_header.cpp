#include "engine/database_header.h"

#include <cstring>

#include "engine/cache/block_cache.h"

// Our own notice: 37 characters, a blank at each end, no terminator in the file.
const char kHeaderNotice[kNoticeLength + 1] = " Database file written by Zuzararur. ";
static_assert(sizeof(kHeaderNotice) == kNoticeLength + 1, "the notice is 37 characters");

namespace {

// Old block 1: level 1, prev 0, next 2, first 1, used 5; separator [] -> 2; closer.
constexpr uint8_t kOldRoot[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                                0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0xC0};
// Old block 2: a leaf of 29 bytes: the version entry, then directory [02] holding
// [08] = "Pro 3.0", its closer and the top level's closer.
constexpr uint8_t kOldLeafHeader[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x1D};
constexpr char kOldVersionText[] = "Pro 3.0";

constexpr int kIndexUsedMin = 2;

bool HeaderFieldsFit(const BlockBuffer* b, bool index) {
  return (index ? b->level > 0 : b->level == 0) && b->first == 1 && b->used >= kIndexUsedMin &&
         b->used <= kBlockDataSize;
}

}  // namespace

void BuildDatabaseHeader(uint8_t header[2048]) {
  std::memset(header, 0, kHeaderSize);
  std::memcpy(header, kOldRoot, sizeof kOldRoot);
  std::memcpy(header + kNoticeOffset, kHeaderNotice, kNoticeLength);
  uint8_t* leaf = header + kOldBlockSize;
  std::memcpy(leaf, kOldLeafHeader, sizeof kOldLeafHeader);
  uint8_t* p = leaf + kOldBlockHeaderSize;
  *p++ = 0x00;  // version entry: empty key,
  *p++ = 0x0E;  // 14 value bytes:
  *p++ = 0x00;  // a zero and the magic
  std::memcpy(p, kOldMagic, 13);
  p += 13;
  *p++ = 0xC1;  // opener [02]
  *p++ = 0x02;
  *p++ = 0x48;  // [08] = 7 bytes
  *p++ = 0x07;
  std::memcpy(p, kOldVersionText, 7);
  p += 7;
  *p++ = 0xC0;
  *p = 0xC0;
}

uint8_t CheckDatabaseHeader(OpenFileRecord* file) {
  if (file->blockLimit < 2) {
    return 0;
  }
  const BlockBuffer* root = GetBlock(file, 1);
  if (root == nullptr || !HeaderFieldsFit(root, true)) {
    return 0;
  }
  const BlockBuffer* leaf = GetBlock(file, 2);
  if (leaf == nullptr || !HeaderFieldsFit(leaf, false)) {
    return 0;
  }
  const uint8_t* d = leaf->Data();
  if (d[0] != 0x00 || std::memcmp(d + 3, "VORM", 4) != 0) {
    return 0;
  }
  return d[7];
}
