// The operations the write fuzzer runs and the seed maker uses: a small random key space
// with nested directories, so that puts, deletes and merges meet each other.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/vorm.h"

class OpRandom {
 public:
  explicit OpRandom(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

// A key path of 1 to 3 components out of a few names (some of them one byte, one of them
// 0x00, some long), written into path (128 bytes).
inline void RandomPath(OpRandom& r, uint8_t* path) {
  static const char* names[] = {
      "\x00", "\x01", "\x41", "ab",
      "abc",  "b",    "dir",  "a-rather-long-component-name-of-forty-bytes!"};
  path[0] = 0;
  const uint32_t count = 1 + r.Below(3);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pick = r.Below(8);
    const size_t length = pick == 0 ? 1 : std::strlen(names[pick]);
    if (path[0] + length + 2 > 120) {
      break;  // paths stay within what the engine takes
    }
    uint8_t suffix = static_cast<uint8_t>(r.Below(4));
    path[path[0] + 1] = static_cast<uint8_t>(length + (suffix ? 1 : 0));
    std::memcpy(path + path[0] + 2, names[pick], length);
    if (suffix) {
      path[path[0] + 2 + length] = static_cast<uint8_t>('0' + suffix);
    }
    path[0] = static_cast<uint8_t>(path[0] + path[path[0] + 1] + 1);
  }
}

// One operation on the database of `id`.
inline void RandomOperation(OpRandom& r, EngineId id) {
  uint8_t path[128];
  RandomPath(r, path);
  static uint8_t value[1000];
  for (uint8_t& b : value) {
    b = static_cast<uint8_t>(r.Next());
  }
  const uint32_t kind = r.Below(100);
  if (kind < 50) {
    const int32_t length = static_cast<int32_t>(r.Below(4) == 0 ? r.Below(600) : r.Below(60));
    LocalPut(id, path, value, &length);
  } else if (kind < 80) {
    (void)LocalDelete(id, path);  // any answer; the checks after the ops judge
  } else if (kind < 88) {
    EngineId pointer = 0;
    LocalGetNewId(&pointer);
    LocalPutPtr(id, path, pointer);
    LocalFreeId(pointer);
  } else if (kind < 93) {
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.id = id;
    request.keyPath = path;
    request.forceChunks = 1;
    request.length = static_cast<int32_t>(400 + r.Below(600));
    request.memory = MemAlloc(static_cast<uint32_t>(request.length));
    LocalBigPut(&request);
    MemFree(request.memory);
  } else if (kind < 96) {
    LocalSqueeze(id);
  } else if (kind < 99) {
    (void)LocalCompress(id);  // any answer; the checks after the ops judge
  } else {
    (void)LocalVerify(id);  // any answer; the checks after the ops judge
  }
}
