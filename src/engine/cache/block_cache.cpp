// Lookup, eviction and transfers of the block cache. A block's hash bucket is
// (block number + file key) mod 2048, the file key being the record's address.
#include "engine/cache/block_cache.h"

#include <cstring>

#include "engine/big_endian.h"
#include "engine/cache/cache_state.h"
#include "engine/cache/old_layout.h"
#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/write/tree_write.h"

CacheState& Cache() {
  static CacheState state;
  return state;
}

namespace {

size_t BucketOf(const OpenFileRecord* file, uint32_t n) {
  return (n + reinterpret_cast<uintptr_t>(file)) % kHashBuckets;
}

void UnlinkInUse(BlockBuffer* b) {
  CacheState& c = Cache();
  (b->newer != nullptr ? b->newer->older : c.newest) = b->older;
  (b->older != nullptr ? b->older->newer : c.oldest) = b->newer;
  b->newer = b->older = nullptr;
}

void PushInUseFront(BlockBuffer* b) {
  CacheState& c = Cache();
  b->newer = nullptr;
  b->older = c.newest;
  (c.newest != nullptr ? c.newest->newer : c.oldest) = b;
  c.newest = b;
}

void UnlinkDirty(BlockBuffer* b) {
  CacheState& c = Cache();
  if (!b->dirty) {
    return;
  }
  (b->dirtyNewer != nullptr ? b->dirtyNewer->dirtyOlder : c.dirtyNewest) = b->dirtyOlder;
  (b->dirtyOlder != nullptr ? b->dirtyOlder->dirtyNewer : c.dirtyOldest) = b->dirtyNewer;
  b->dirtyOlder = b->dirtyNewer = nullptr;
  b->dirty = false;
  --c.dirtyCount;
}

void UnlinkHash(BlockBuffer* b) {
  BlockBuffer** link = &Cache().hash[BucketOf(b->file, b->blockNumber)];
  while (*link != nullptr && *link != b) {
    link = &(*link)->hashNext;
  }
  if (*link == b) {
    *link = b->hashNext;
  }
  b->hashNext = nullptr;
}

void PushHash(BlockBuffer* b) {
  BlockBuffer*& head = Cache().hash[BucketOf(b->file, b->blockNumber)];
  b->hashNext = head;
  head = b;
}

BlockBuffer* Lookup(OpenFileRecord* file, uint32_t n) {
  CacheState& c = Cache();
  BlockBuffer* b = c.newest;
  if (b == nullptr) {
    return nullptr;
  }
  // The two most recent buffers answer without hashing and without reordering: a search
  // alternates between a node and its neighbour often enough for this to pay.
  if (b->file == file && b->blockNumber == n) {
    return b;
  }
  if (b->older != nullptr && b->older->file == file && b->older->blockNumber == n) {
    return b->older;
  }
  for (b = c.hash[BucketOf(file, n)]; b != nullptr; b = b->hashNext) {
    if (b->file == file && b->blockNumber == n) {
      UnlinkInUse(b);
      PushInUseFront(b);
      return b;
    }
  }
  return nullptr;
}

// A free buffer for block n of the file, on the in-use list and in its hash chain.
BlockBuffer* TakeBuffer(OpenFileRecord* file, uint32_t n, int16_t noBufferCode) {
  CacheState& c = Cache();
  if (c.freeHead == nullptr && c.oldest != nullptr) {
    BlockBuffer* victim = c.oldest;
    if (victim->dirty) {
      WriteAndUnlink(victim);
    }
    DropBuffer(victim);
  }
  BlockBuffer* b = c.freeHead;
  if (b == nullptr) {
    ReportFailure(file, noBufferCode);
    return nullptr;
  }
  c.freeHead = b->newer;
  b->newer = nullptr;
  b->file = file;
  b->blockNumber = n;
  PushInUseFront(b);
  PushHash(b);
  return b;
}

// After a read or a new block the least recently used buffer is written ahead when dirty,
// so that the next miss can take it without waiting for a write.
void KeepCleanBufferReady() {
  CacheState& c = Cache();
  if (c.freeHead == nullptr && c.oldest != nullptr && c.oldest->dirty) {
    WriteAndUnlink(c.oldest);
  }
}

// Decision: a failed transfer is tried kTransferAttempts times in all, telling the hook each
// time; then the block is given up and its file marked damaged, because this tool's hook
// returns at once and an unbounded retry would hang on a bad sector.
bool ReadWithRetries(OpenFileRecord* file, void* target, int32_t size, int64_t position) {
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    int32_t count = size;
    if (OSRead(file->handle, target, &count, position) == kNoErr) {
      return true;
    }
    ReportFailure(file, kHookReadFailed);
  }
  return false;
}

// A whole-file walk in block order (the structural check of a read-only file) would make one
// transfer per block: with kFileReadAhead a miss reads kReadAheadBlocks blocks at once into a
// window beside the cache, and the misses that follow are served from it. Nothing of a
// read-only file is ever written, so the window cannot go stale while its open lasts; it
// belongs to one open (record and open serial). Walks go both ways (a free list runs
// downwards): a miss just below the one before reads the blocks that end at it. A window
// read that fails or comes up short leaves the block to the plain read with its retries.
constexpr int32_t kReadAheadBlocks = 64;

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

bool ReadIntoBuffer(BlockBuffer* b) {
  OpenFileRecord* file = b->file;
  if ((file->flags & kFileReadAhead) != 0 && ReadFromWindow(b)) {
    return true;
  }
  if ((file->flags & kFileOldLayout) != 0) {
    auto* old = static_cast<uint8_t*>(EngineAlloc(kOldBlockSize));
    if (old == nullptr) {
      ReportFailure(file, kHookNoBuffer);
      return false;
    }
    const bool read =
        ReadWithRetries(file, old, kOldBlockSize, (int64_t{b->blockNumber} - 1) * kOldBlockSize);
    if (read) {
      ConvertOldBlock(old, b->image);
    }
    EngineFree(old);
    return read;
  }
  return ReadWithRetries(file, b->image, kBlockSize, (int64_t{b->blockNumber} + 1) * kBlockSize);
}

void DecodeHeader(BlockBuffer* b) {
  const uint8_t* h = b->image;
  b->level = GetBE16(h);
  b->prev = GetBE32(h + 2);
  b->next = GetBE32(h + 6);
  b->first = GetBE16(h + 10);
  b->used = GetBE16(h + 12);
}

// A block number the file can hold. 0 is the classic "past the last node" request.
// Decision: after the hook has heard of 10207 (and of 10208 or 10209 in TakeBuffer) the
// request gives no buffer, and the caller ends its operation as on damage; nothing reads
// block 0 or a block beyond the file's end.
bool BlockInRange(OpenFileRecord* file, int32_t n) {
  if (n == 0) {
    ReportFailure(file, kHookBlockZero);
    MarkDamaged(file);
    return false;
  }
  if (n < 0 || static_cast<uint32_t>(n) > file->blockLimit) {
    MarkDamaged(file);
    return false;
  }
  return true;
}

struct WriteWatch {
  const OpenFileRecord* file = nullptr;
  int32_t first = 0;
  uint64_t written = 0;
};

WriteWatch& Watch() {
  static WriteWatch watch;
  return watch;
}

// Growing the file one block per new block cost a length change per block (a sixth of an
// ordered insert). The file is grown kGrowAheadBlocks beyond the block asked for instead,
// and every flush and close cuts it back (TrimGrownLength), so that a flushed or closed file
// is exactly as long as one grown a block at a time. Between flushes the disk holds at most
// kGrowAheadBlocks unused blocks past the highest block; a stop there leaves a file longer
// than its highest block, as a stop before the root's write always could.
// Decision: 64 blocks, the read-ahead window's size: the length changes drop to one in 64,
// and a stop leaves at most 64 KiB over.
constexpr uint32_t kGrowAheadBlocks = 64;

// Block n inside the file as the engine sees it (blockLimit n); false when the file cannot
// be extended to hold it.
bool ExtendTo(OpenFileRecord* file, uint32_t n) {
  if (n <= file->grownLimit) {
    file->blockLimit = n;
    return true;
  }
  uint32_t ahead = n + kGrowAheadBlocks;
  if (ahead > static_cast<uint32_t>(kHighestBlock)) {
    ahead = n;
  }
  // A grown length the disk refuses may still leave room for the one block asked for.
  if (ahead > n && OSSetEOF(file->handle, (ahead + 2) * kBlockSize) == kNoErr) {
    file->blockLimit = n;
    file->grownLimit = ahead;
    return true;
  }
  return SetFileLength(file, (n + 2) * kBlockSize) == kNoErr;
}

}  // namespace

void WriteAndUnlink(BlockBuffer* b) {
  OpenFileRecord* file = b->file;
  UnlinkDirty(b);
  WriteWatch& watch = Watch();
  const int64_t watched = int64_t{b->blockNumber} - watch.first;
  if (file == watch.file && watched >= 0 && watched < 64) {
    watch.written |= uint64_t{1} << watched;
  }
  if (file == nullptr || (file->flags & (kFileReadOnly | kFileOldLayout)) != 0) {
    return;
  }
  uint8_t* h = b->image;
  PutBE16(h, b->level);
  PutBE32(h + 2, b->prev);
  PutBE32(h + 6, b->next);
  PutBE16(h + 10, b->first);
  PutBE16(h + 12, b->used);
  const int64_t position = (int64_t{b->blockNumber} + 1) * kBlockSize;
  for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
    ++Cache().blockWrites;
    if (OSWrite(file->handle, h, kBlockSize, position) == kNoErr) {
      return;
    }
    ReportFailure(file, kHookWriteFailed);
  }
  MarkDamaged(file);
}

BlockBuffer* FindCachedBlock(OpenFileRecord* file, int32_t n) {
  return Lookup(file, static_cast<uint32_t>(n));
}

BlockBuffer* GetBlock(OpenFileRecord* file, int32_t n) {
  if (!BlockInRange(file, n)) {
    return nullptr;
  }
  if (BlockBuffer* hit = Lookup(file, static_cast<uint32_t>(n))) {
    return hit;
  }
  BlockBuffer* b = TakeBuffer(file, static_cast<uint32_t>(n), kHookNoBuffer);
  if (b == nullptr) {
    return nullptr;
  }
  if (!ReadIntoBuffer(b)) {
    DropBuffer(b);
    MarkDamaged(file);
    return nullptr;
  }
  DecodeHeader(b);
  KeepCleanBufferReady();
  return b;
}

BlockBuffer* GetBlockFromImage(OpenFileRecord* file, int32_t n, const uint8_t* image) {
  if (!BlockInRange(file, n)) {
    return nullptr;
  }
  if (BlockBuffer* hit = Lookup(file, static_cast<uint32_t>(n))) {
    return hit;
  }
  BlockBuffer* b = TakeBuffer(file, static_cast<uint32_t>(n), kHookNoBuffer);
  if (b == nullptr) {
    return nullptr;
  }
  std::memcpy(b->image, image, kBlockSize);
  DecodeHeader(b);
  KeepCleanBufferReady();
  return b;
}

void WatchWrites(const OpenFileRecord* file, int32_t first) {
  Watch() = WriteWatch{file, first, 0};
}

uint64_t WatchedWrites() {
  return Watch().written;
}

BlockBuffer* NewBlock(OpenFileRecord* file, int32_t n) {
  if (n <= 0) {
    return nullptr;
  }
  if (BlockBuffer* stale = Lookup(file, static_cast<uint32_t>(n))) {
    DropBuffer(stale);  // the block gets new content; one buffer per block
  }
  BlockBuffer* b = TakeBuffer(file, static_cast<uint32_t>(n), kHookNoNewBuffer);
  if (b == nullptr) {
    return nullptr;
  }
  std::memset(b->image, 0, kBlockSize);
  b->level = 0;
  b->prev = b->next = 0;
  b->first = b->used = 0;
  // Only ever extend: a block number inside the file (a damaged highest-block field) must
  // not cut off the blocks after it.
  if (static_cast<uint32_t>(n) > file->blockLimit && !ExtendTo(file, static_cast<uint32_t>(n))) {
    DropBuffer(b);
    return nullptr;
  }
  KeepCleanBufferReady();
  MarkDirty(b);
  return b;
}

void MarkDirty(BlockBuffer* b) {
  CacheState& c = Cache();
  ++c.changes;
  if (b == nullptr || b->dirty || b->file == nullptr ||
      (b->file->flags & (kFileReadOnly | kFileOldLayout)) != 0) {
    return;
  }
  b->dirty = true;
  b->dirtyNewer = nullptr;
  b->dirtyOlder = c.dirtyNewest;
  (c.dirtyNewest != nullptr ? c.dirtyNewest->dirtyNewer : c.dirtyOldest) = b;
  c.dirtyNewest = b;
  ++c.dirtyCount;
  b->file->flags |= kFileDirty;
}

void DropBuffer(BlockBuffer* b) {
  CacheState& c = Cache();
  if (b->dirty) {
    ++c.changes;
  }
  UnlinkInUse(b);
  UnlinkHash(b);
  UnlinkDirty(b);
  b->file = nullptr;
  b->blockNumber = 0;
  b->newer = c.freeHead;
  c.freeHead = b;
}

void SwapBlockNumbers(BlockBuffer* a, BlockBuffer* b) {
  ++Cache().changes;
  UnlinkHash(a);
  UnlinkHash(b);
  const uint32_t n = a->blockNumber;
  a->blockNumber = b->blockNumber;
  b->blockNumber = n;
  PushHash(a);
  PushHash(b);
}

void RenumberBuffer(BlockBuffer* b, uint32_t n) {
  UnlinkHash(b);
  b->blockNumber = n;
  PushHash(b);
}

void FlushAllBlocks() {
  CacheState& c = Cache();
  while (c.dirtyOldest != nullptr) {
    WriteAndUnlink(c.dirtyOldest);
  }
}

void FlushFileBlocks(OpenFileRecord* file) {
  BlockBuffer* b = Cache().dirtyOldest;
  while (b != nullptr) {
    BlockBuffer* newer = b->dirtyNewer;
    if (b->file == file) {
      WriteAndUnlink(b);
    }
    b = newer;
  }
}

void DropFileBlocks(OpenFileRecord* file) {
  BlockBuffer* b = Cache().newest;
  while (b != nullptr) {
    BlockBuffer* older = b->older;
    if (b->file == file) {
      DropBuffer(b);
    }
    b = older;
  }
}

void SetBlockLimitFromLength(OpenFileRecord* file, uint32_t bytes) {
  if ((file->flags & kFileOldLayout) != 0) {
    file->blockLimit = bytes / kOldBlockSize;
  } else {
    file->blockLimit = bytes >= kHeaderSize ? bytes / kBlockSize - 2 : 0;
  }
  file->grownLimit = file->blockLimit;
}

bool TrimGrownLength(OpenFileRecord* file) {
  if (file->grownLimit <= file->blockLimit) {
    return true;
  }
  if (OSSetEOF(file->handle, (file->blockLimit + 2) * kBlockSize) != kNoErr) {
    return false;
  }
  file->grownLimit = file->blockLimit;
  return true;
}

OSErr SetFileLength(OpenFileRecord* file, uint32_t bytes) {
  const OSErr err = OSSetEOF(file->handle, bytes);
  if (err == kNoErr) {
    SetBlockLimitFromLength(file, bytes);
  }
  return err;
}

int CacheBufferCount() {
  return Cache().count;
}
int CacheDirtyCount() {
  return Cache().dirtyCount;
}

int DirtyBlockOrder(uint32_t* numbers, int max) {
  int n = 0;
  for (const BlockBuffer* b = Cache().dirtyOldest; b != nullptr && n < max; b = b->dirtyNewer) {
    numbers[n++] = b->blockNumber;
  }
  return n;
}

uint32_t CacheBlockWrites() {
  return Cache().blockWrites;
}

uint32_t CacheChangeCount() {
  return Cache().changes;
}
