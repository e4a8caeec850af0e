// The read-ahead window of the block cache: a read-only file walked in block order reads
// many blocks in one transfer. Apart from the lookup and transfers because it is an
// optimisation of the reads alone: the cache answers the same blocks without it.
#include <cstring>

#include "engine/cache/cache_state.h"
#include "engine/engine_memory.h"
#include "engine/engine_state.h"

namespace {

// A whole-file walk in block order (the structural check of a read-only file) would make one
// transfer per block: with kFileReadAhead a miss reads kReadAheadBlocks blocks at once into a
// window beside the cache, and the misses that follow are served from it. Nothing of a
// read-only file is ever written, so the window cannot go stale while its open lasts; it
// belongs to one open (record and open serial). Walks go both ways (a free list runs
// downwards): a miss just below the one before reads the blocks that end at it. A window
// read that fails or comes up short leaves the block to the plain read with its retries.
constexpr int32_t kReadAheadBlocks = 64;

}  // namespace

bool ReadFromWindow(BlockBuffer* b) {
  CacheState& c = Cache();
  OpenFileRecord* file = b->file;
  const int32_t n = static_cast<int32_t>(b->blockNumber);
  if (c.aheadFile != file || c.aheadSerial != file->openSerial) {
    c.aheadFile = file;
    c.aheadSerial = file->openSerial;
    c.aheadFirst = c.aheadCount = 0;
    c.aheadLastMiss = 0;
  }
  const int32_t lastMiss = c.aheadLastMiss;
  c.aheadLastMiss = n;
  if (n < c.aheadFirst || n >= c.aheadFirst + c.aheadCount) {
    // Only a miss next to the one before starts a window; a look elsewhere (an index node
    // between two leaves) is read on its own and leaves the window for the walk to go on.
    const bool upwards = n == lastMiss + 1;
    const bool downwards = n == lastMiss - 1;
    if (!upwards && !downwards) {
      return false;
    }
    if (c.ahead == nullptr) {
      c.ahead = static_cast<uint8_t*>(EngineAlloc(kReadAheadBlocks * kBlockSize));
    }
    int32_t first = downwards ? n - kReadAheadBlocks + 1 : n;
    if (first < 1) {
      first = 1;
    }
    int32_t blocks = kReadAheadBlocks;
    if (static_cast<int64_t>(first) + blocks - 1 > file->blockLimit) {
      blocks = static_cast<int32_t>(file->blockLimit) - first + 1;
    }
    c.aheadCount = 0;
    if (c.ahead == nullptr || blocks <= 1) {
      return false;
    }
    int32_t count = blocks * kBlockSize;
    if (OSRead(file->handle, c.ahead, &count, (int64_t{first} + 1) * kBlockSize) != kNoErr) {
      return false;
    }
    c.aheadFirst = first;
    c.aheadCount = blocks;
  }
  std::memcpy(b->image, c.ahead + static_cast<size_t>(n - c.aheadFirst) * kBlockSize, kBlockSize);
  return true;
}
