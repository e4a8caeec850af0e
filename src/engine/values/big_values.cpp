// Big values: a value too large for one entry is stored as a directory under its key that
// holds the value cut into chunks under ascending serial keys (01, 02, ... as LocalIncSerNum
// counts), optionally an auxiliary entry 00 first, and the size entry FF last, whose value is
// 00 and the total length as 4 bytes big-endian. A short value may also be one ordinary
// entry (length up to 366, chunks not forced).
//
// The chunk under serial key S, for a value whose key path has length byte L, holds
// 496 - (length byte of S) - (1 when S's first byte is above 3F) - (L - 2) bytes, so that
// two chunk entries with their context prefix fit into one leaf.
#include <algorithm>
#include <cstring>

#include "engine/big_endian.h"
#include "engine/cache/block_cache.h"
#include "engine/engine_state.h"
#include "engine/read/lookup.h"

namespace {

constexpr int32_t kSingleEntryMost = 366;
constexpr int32_t kChunkReadRoom = 494;
constexpr int32_t kGrowStep = 16384;
constexpr int16_t kBigMemoryError = 2;
constexpr int16_t kBigNotFound = 1112;
constexpr int16_t kBigDoneSingle = 1111;

const uint8_t kSizeKey[] = {2, 1, 0xFF};
const uint8_t kAuxiliaryKey[] = {2, 1, 0x00};

int32_t ChunkSize(const uint8_t* serial, int32_t keyPathLength) {
  return 496 - serial[0] - (serial[2] > 0x3F ? 1 : 0) - (keyPathLength - 2);
}

void Unlock(BigValueRequest* request) {
  if (request->kind == kBigGlobalBlock && request->memory != nullptr) {
    MemUnlock(request->memory);
  }
}

bool IsSizeKey(const uint8_t* key) {
  return key[0] == 2 && key[1] == 1 && key[2] == 0xFF;
}

// The read of a value stored as one ordinary entry, which LocalBigGet tries first when asked
// to (trySingle), after checking the request and before the chunk read. 0 when the entry is a
// directory (the chunk read follows), else the code that ends the read.
int16_t ReadSingle(BigValueRequest* request) {
  uint8_t* value = Engine().bigValue;
  int32_t length = 0;
  if (!LocalGet(request->id, request->keyPath, value, &length)) {
    return kBigNotFound;
  }
  if (length == 0 && value[0] == kKindOpener) {
    return 0;
  }
  int32_t from = 0;
  if (request->kind == kBigGlobalBlock && request->skip > 0) {
    from = std::min<int32_t>(request->skip, length);
    length -= from;
  }
  // The block holds the whole value before it is copied in.
  if (!BigBufferResize(request, request->offset + length)) {
    return kBigMemoryError;
  }
  auto* a = static_cast<uint8_t*>(BigBufferLock(request));
  if (a == nullptr) {
    return kBigMemoryError;
  }
  std::memcpy(a + request->offset, value + from, static_cast<size_t>(length));
  Unlock(request);
  request->length = length;
  return kBigDoneSingle;
}

// Appends `count` bytes at offset + length, growing the block by whole steps as needed.
bool AppendBytes(BigValueRequest* request, int32_t* blockSize, const uint8_t* bytes,
                 int32_t count) {
  while (request->offset + request->length + std::max(count, kChunkReadRoom) > *blockSize) {
    if (*blockSize > 0x7FFF0000 - kGrowStep) {
      return false;  // more than a memory block can hold
    }
    *blockSize += kGrowStep;
    if (!BigBufferResize(request, *blockSize)) {
      return false;
    }
  }
  auto* a = static_cast<uint8_t*>(BigBufferLock(request));
  if (a == nullptr) {
    return false;
  }
  std::memcpy(a + request->offset + request->length, bytes, static_cast<size_t>(count));
  Unlock(request);
  request->length += count;
  return true;
}

// The chunk read, LocalBigGet's last: the chunks of the directory the id's current entry
// opens, appended in the order of their keys up to the size entry.
int16_t ReadChunks(BigValueRequest* request) {
  EngineId p = 0;
  LocalGetNewId(&p);
  if (p == 0) {
    return kBigMemoryError;
  }
  LocalSetPtr(request->id, p);
  request->length = 0;
  uint8_t sizeValue[256];
  request->sizeFound = LocalGet(p, kSizeKey, sizeValue, nullptr) ? 1 : 0;
  int32_t capacity = kGrowStep;
  if (request->sizeFound && sizeValue[0] == 5) {
    const auto total = static_cast<uint32_t>(GetBE32(sizeValue + 2));
    // A size entry that claims more than a file can hold only sizes the first block.
    capacity = total < 0x10000000u ? static_cast<int32_t>(total) + kChunkReadRoom : kGrowStep;
  }
  if (int64_t{request->offset} + capacity > 0x7FFF0000) {
    LocalFreeId(p);
    return kBigMemoryError;
  }
  uint8_t auxiliary[256];
  if (!LocalGet(p, kAuxiliaryKey, request->auxiliary != nullptr ? auxiliary : nullptr, nullptr)) {
    auxiliary[0] = 0;
  }
  if (request->auxiliary != nullptr) {
    std::memcpy(request->auxiliary, auxiliary, static_cast<size_t>(auxiliary[0]) + 1);
  }
  int16_t error = 0;
  int32_t blockSize = request->offset + capacity;
  uint8_t* chunk = Engine().bigChunk;
  uint8_t key[80];
  if (!BigBufferResize(request, blockSize)) {
    error = kBigMemoryError;
  } else {
    int32_t skip = request->kind == kBigGlobalBlock ? request->skip : 0;
    int32_t length = 0;
    while (LocalNext(p, key, chunk, &length) && !IsSizeKey(key)) {
      const int32_t from = std::min(skip, length);
      skip = 0;
      if (!AppendBytes(request, &blockSize, chunk + from, length - from)) {
        error = kBigMemoryError;
        break;
      }
    }
    if (error == 0 && !BigBufferResize(request, request->offset + request->length)) {
      error = kBigMemoryError;
    }
  }
  LocalFreeId(p);
  return error;
}

}  // namespace

bool BigBufferResize(BigValueRequest* request, int32_t bytes) {
  if (bytes < 0) {
    return false;
  }
  // This program has no host handle-memory hook, so a kind-1 block can never be created or
  // resized.
  if (request->kind != kBigGlobalBlock || request->memory == nullptr) {
    return false;
  }
  return MemResize(request->memory, static_cast<uint32_t>(bytes));
}

void BigBufferFree(BigValueRequest* request) {
  if (request->kind == kBigGlobalBlock) {
    MemFree(request->memory);
    request->memory = nullptr;
  } else {
    request->handle = nullptr;
  }
}

void* BigBufferLock(BigValueRequest* request) {
  if (request->kind == kBigGlobalBlock) {
    return request->memory != nullptr ? MemLock(request->memory) : nullptr;
  }
  return request->handle != nullptr ? *request->handle : nullptr;
}

void LocalBigPut(BigValueRequest* request) {
  if (request == nullptr || request->keyPath == nullptr || request->length < 0 ||
      request->offset < 0) {
    return;
  }
  auto* a = static_cast<const uint8_t*>(BigBufferLock(request));
  if (a == nullptr) {
    return;
  }
  if (request->kind == kBigGlobalBlock &&
      int64_t{MemSize(request->memory)} < int64_t{request->offset} + request->length) {
    Unlock(request);
    return;  // the block does not hold what the request says; nothing is read past it
  }
  if (request->length <= kSingleEntryMost && !request->forceChunks) {
    LocalPut(request->id, request->keyPath, a + request->offset, &request->length);
    Unlock(request);
    return;
  }
  EngineId p = 0;
  LocalGetNewId(&p);
  if (p == 0) {
    Unlock(request);
    return;
  }
  LocalPutPtr(request->id, request->keyPath, p);
  if (LocalGetFilePtr(p) != nullptr) {
    uint8_t serial[10] = {0};
    const int32_t end = request->offset + request->length;
    for (int32_t position = request->offset; position < end;) {
      LocalIncSerNum(serial, 1);
      const int32_t c = std::min(ChunkSize(serial, request->keyPath[0]), end - position);
      LocalPut(p, serial, a + position, &c);
      position += c;
    }
    const uint32_t total = static_cast<uint32_t>(request->length);
    const uint8_t size[6] = {5,
                             0,
                             static_cast<uint8_t>(total >> 24),
                             static_cast<uint8_t>(total >> 16),
                             static_cast<uint8_t>(total >> 8),
                             static_cast<uint8_t>(total)};
    LocalPut(p, kSizeKey, size, nullptr);
  }
  LocalFreeId(p);
  Unlock(request);
}

bool LocalBigGet(BigValueRequest* request) {
  request->sizeFound = 0;
  int16_t error = 0;
  bool created = false;
  if (request->kind == kBigGlobalBlock) {
    if (request->memory == nullptr) {
      request->memory = MemAlloc(0);
      created = request->memory != nullptr;
      error = created ? 0 : kBigMemoryError;
    }
  } else if (request->handle == nullptr || *request->handle == nullptr) {
    error = kBigMemoryError;
  }
  if (error == 0 && (request->keyPath == nullptr || request->offset < 0 ||
                     request->offset > 0x7FFF0000 - kGrowStep)) {
    error = kBigNotFound;
  }
  if (error == 0 && request->trySingle) {
    error = ReadSingle(request);
  }
  if (error == 0) {
    error = ReadChunks(request);
  }
  if (error != 0 && error != kBigDoneSingle) {
    if (created) {
      BigBufferFree(request);
    } else {
      (void)BigBufferResize(request,
                            request->offset);  // failing already: a block that cannot shrink stays
    }
    request->length = 0;
    return false;
  }
  return true;
}

void LocalIncSerNum(uint8_t* keyPath, int16_t delta) {
  static const uint8_t kThreshold[] = {0, 0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
  if (keyPath[0] == 0) {
    keyPath[0] = 2;
    keyPath[1] = 1;
    keyPath[2] = 0;
  }
  const int m = keyPath[0];
  if (m < 2 || m > 9) {
    return;  // not a serial key (room is 10 bytes)
  }
  int carry = delta;
  for (int i = m; i >= 2 && carry != 0; --i) {
    const int sum = keyPath[i] + carry;
    keyPath[i] = static_cast<uint8_t>(sum & 0xFF);
    carry = sum >> 8;
  }
  if (m <= 8 && keyPath[2] >= kThreshold[m]) {
    std::memmove(keyPath + 3, keyPath + 2, static_cast<size_t>(m - 1));
    keyPath[3] = static_cast<uint8_t>(keyPath[3] - kThreshold[m]);
    keyPath[2] = kThreshold[m];
    keyPath[0] = static_cast<uint8_t>(keyPath[0] + 1);
    keyPath[1] = static_cast<uint8_t>(keyPath[1] + 1);
  }
}
