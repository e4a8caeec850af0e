// Life cycle of the block cache: the initial cache of 14 buffers, the sized cache, growth by
// one buffer and disposal.
#include <cstring>

#include "engine/cache/cache_state.h"
#include "engine/engine_memory.h"
#include "engine/engine_state.h"

namespace {

// The cache size setting, in kilobytes. The section and key are named after what they hold;
// this tool's settings hooks ignore them and answer 32 (29 buffers).
constexpr const char* kSizeSection = "VORM";
constexpr const char* kSizeKey = "CacheSizeKB";
constexpr int32_t kDefaultSizeKB = 32;
constexpr int32_t kLargestSizeKB = 16384;
constexpr int32_t kSmallestSizeKB = 16;
constexpr int32_t kReplacementSizeKB = 512;
constexpr int kMostBuffers = 32767;

// The hash table stays allocated, because InitCachePart2 reuses it for the buffers it allocates
// next.
void FreeBuffers() {
  CacheState& c = Cache();
  EngineFree(c.records);
  EngineFree(c.pool);
  ResetEngineState(EnginePart::kFreedBuffers);
}

// Gets both the records and the pool or keeps neither. REQUIRES: c.hash is allocated, since
// SetUpBuffers clears it.
bool AllocateBuffers(int count) {
  CacheState& c = Cache();
  c.records =
      static_cast<BlockBuffer*>(EngineAlloc(static_cast<uint32_t>(count) * sizeof(BlockBuffer)));
  c.pool = static_cast<uint8_t*>(EngineAlloc(static_cast<uint32_t>(count) * kBlockSize));
  if (c.records == nullptr || c.pool == nullptr) {
    FreeBuffers();
    return false;
  }
  SetUpBuffers(count);
  c.capacity = count;
  return true;
}

int32_t ConfiguredSizeKB() {
  CacheState& c = Cache();
  int32_t size =
      c.readHook != nullptr ? c.readHook(kSizeSection, kSizeKey, kDefaultSizeKB) : kDefaultSizeKB;
  if (size > kLargestSizeKB) {
    size = kLargestSizeKB;
  }
  // A size that is too small is not raised to the minimum but replaced and stored back: 8 becomes
  // 512, while 16 is kept. A size cut to the upper limit is not stored.
  if (size < kSmallestSizeKB) {
    size = kReplacementSizeKB;
    if (c.storeHook != nullptr) {
      c.storeHook(kSizeSection, kSizeKey, size);
    }
  }
  return size;
}

}  // namespace

void SetUpBuffers(int count) {
  ResetEngineState(EnginePart::kNewBuffers);
  CacheState& c = Cache();
  c.idleLast = c.records;
  std::memset(c.records, 0, static_cast<size_t>(count) * sizeof(BlockBuffer));
  for (int i = 0; i < count; ++i) {
    BlockBuffer* b = &c.records[i];
    b->image = c.pool + static_cast<ptrdiff_t>(i) * kBlockSize;
    b->newer = c.freeHead;  // the free list starts with the highest-numbered buffer
    c.freeHead = b;
  }
  // Chains left from earlier buffers would point into records already freed.
  std::memset(c.hash, 0, kHashBuckets * sizeof(BlockBuffer*));
  c.count = count;
}

bool InitCachePart1() {
  DisposeCache();
  CacheState& c = Cache();
  c.hash = static_cast<BlockBuffer**>(EngineAlloc(kHashBuckets * sizeof(BlockBuffer*)));
  if (c.hash == nullptr) {
    return false;
  }
  if (!AllocateBuffers(kInitialBuffers)) {
    DisposeCache();
    return false;
  }
  return true;
}

// Replaces the initial buffers with the configured number. When it returns false after the flush,
// the old buffers are already gone.
bool InitCachePart2() {
  CacheState& c = Cache();
  if (c.hash == nullptr) {
    return false;
  }
  // Must come before FreeBuffers: a dirty block's changes exist only in its buffer.
  FlushAllBlocks();
  FreeBuffers();
  // Rounds down: 16 KB gives 16384 / 1124 = 14 buffers, just enough to pass the check below.
  const int64_t count64 = int64_t{ConfiguredSizeKB()} * 1024 / kBufferReckoning;
  const int count = count64 > kMostBuffers ? kMostBuffers : static_cast<int>(count64);
  if (count < kInitialBuffers) {
    return false;
  }
  return AllocateBuffers(count);
}

// Writes nothing, so changes in dirty buffers are lost unless they were flushed before.
void DisposeCache() {
  CacheState& c = Cache();
  EngineFree(c.records);
  EngineFree(c.pool);
  EngineFree(c.hash);
  EngineFree(c.ahead);
  ResetEngineState(EnginePart::kFreedCache);
}

// InitCachePart2 asks these for the size, so hooks set after it leave that cache's size as it is.
void SetCacheSettingsHooks(SettingsReadHook read, SettingsStoreHook store) {
  Cache().readHook = read;
  Cache().storeHook = store;
}

uint32_t VOGetCurCacheSize() {
  return static_cast<uint32_t>(Cache().count) * kBufferReckoning;
}

// Adds one buffer to the free list, within the capacity of the record array, which is not resized.
void VORegrowCache() {
  CacheState& c = Cache();
  if (c.pool == nullptr || c.count >= c.capacity) {
    return;
  }
  // The image pointers of existing buffers are not recomputed, so the pool must stay at its
  // address.
  if (EngineResize(c.pool, static_cast<uint32_t>(c.count + 1) * kBlockSize) != kNoErr) {
    return;
  }
  BlockBuffer* b = &c.records[c.count];
  std::memset(b, 0, sizeof *b);
  b->image = c.pool + static_cast<ptrdiff_t>(c.count) * kBlockSize;
  b->newer = c.freeHead;
  c.freeHead = b;
  ++c.count;
}

void VODumpAllSegments() {}
