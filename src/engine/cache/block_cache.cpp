// Lookup, eviction and transfers of the block cache. A block's hash bucket is
// (block number + file key) mod 2048, the file key being the record's address.
#include "engine/cache/block_cache.h"

#include <cstring>

#include "engine/big_endian.h"
#include "engine/cache/cache_state.h"
#include "engine/cache/old_layout.h"
#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/engine_state.h"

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

// A failed transfer is tried kTransferAttempts times in all, telling the hook each time; then
// the block is given up and its file marked damaged, because this tool's hook returns at once
// and an unbounded retry would hang on a bad sector.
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

// A block number the file can hold. 0 is the classic "past the last node" request. After the
// hook has heard of 10207 (and of 10208 or 10209 in TakeBuffer) the request gives no buffer,
// and the caller ends its operation as on damage: nothing reads block 0 or a block beyond the
// file's end.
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

}  // namespace

void WriteAndUnlink(BlockBuffer* b) {
  OpenFileRecord* file = b->file;
  UnlinkDirty(b);
  NoteWatchedWrite(b);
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
