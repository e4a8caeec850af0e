/*
 * Reads blocks past the cache while letting any cached copy win. PeekNode decodes a single block.
 * FreeListReader answers from a table of links filled chunk by chunk and falls back to GetBlock,
 * while MoveWindow keeps raw images of a run of blocks and passes them to the cache on request.
 * Both classes depend on the cache's record of its writes to tell when their copies are stale.
 */
#include "engine/compaction/compaction_reads.h"

#include <cstring>

#include "engine/big_endian.h"
#include "engine/engine_memory.h"

namespace {

int64_t BlockOffset(int32_t n) {
  // Block 1 starts two block sizes into the file, so a file whose last block is b is (b + 2) *
  // kBlockSize long.
  return (int64_t{n} + 1) * kBlockSize;
}

}  // namespace

bool PeekNode(OpenFileRecord* file, int32_t n, PeekedNode* node) {
  if (const BlockBuffer* cached = FindCachedBlock(file, n)) {
    node->level = cached->level;
    node->prev = cached->prev;
    node->next = cached->next;
    node->first = cached->first;
    node->used = cached->used;
    std::memcpy(node->data, cached->Data(), kBlockDataSize);
    return true;
  }
  uint8_t image[kBlockSize];
  int32_t count = kBlockSize;
  if (OSRead(file->handle, image, &count, BlockOffset(n)) != kNoErr) {
    return false;
  }
  node->level = GetBE16(image);
  node->prev = GetBE32(image + 2);
  node->next = GetBE32(image + 6);
  node->first = GetBE16(image + 10);
  node->used = GetBE16(image + 12);
  std::memcpy(node->data, image + kBlockHeaderSize, kBlockDataSize);
  return true;
}

// A failed allocation is tolerated here, as Prev tests the pointers. The chunk states start as 0
// because the engine's memory comes zeroed.
FreeListReader::FreeListReader(OpenFileRecord* file, int32_t highest)
    : file_(file),
      highest_(highest),
      links_(static_cast<int32_t*>(EngineAlloc(static_cast<uint32_t>(highest + 1) * 4))),
      chunkState_(
          static_cast<uint8_t*>(EngineAlloc(static_cast<uint32_t>(highest / kChunkBlocks + 1)))),
      chunk_(static_cast<uint8_t*>(EngineAlloc(kChunkBlocks * kBlockSize))),
      writesAtLoad_(CacheBlockWrites()) {}

FreeListReader::~FreeListReader() {
  EngineFree(links_);
  EngineFree(chunkState_);
  EngineFree(chunk_);
}

bool FreeListReader::LoadChunk(int32_t chunk) {
  int32_t first = chunk * kChunkBlocks;
  // Chunk 0 starts at block 1, so it holds 255 links; with highest_ 600, chunk 2 covers 512 to
  // 600.
  first = first < 1 ? 1 : first;
  int32_t last = chunk * kChunkBlocks + kChunkBlocks - 1;
  last = last > highest_ ? highest_ : last;
  const int32_t blocks = last - first + 1;
  int32_t count = blocks * kBlockSize;
  if (OSRead(file_->handle, chunk_, &count, BlockOffset(first)) != kNoErr) {
    return false;
  }
  for (int32_t i = 0; i < blocks; ++i) {
    links_[first + i] = GetBE32(chunk_ + static_cast<size_t>(i) * kBlockSize + 2);
  }
  return true;
}

bool FreeListReader::Prev(int32_t b, int32_t* prev) {
  if (const BlockBuffer* cached = FindCachedBlock(file_, b)) {
    *prev = cached->prev;
    return true;
  }
  const bool usable = links_ != nullptr && chunkState_ != nullptr && chunk_ != nullptr;
  // One write makes every chunk stale, the unreadable ones included, so those are tried again too.
  if (usable && CacheBlockWrites() != writesAtLoad_) {
    std::memset(chunkState_, 0, static_cast<size_t>(highest_ / kChunkBlocks + 1));
    writesAtLoad_ = CacheBlockWrites();
  }
  const int32_t chunk = b / kChunkBlocks;
  if (usable && chunkState_[chunk] == 0) {
    chunkState_[chunk] = LoadChunk(chunk) ? 1 : 2;
  }
  if (usable && chunkState_[chunk] == 1) {
    *prev = links_[b];
    return true;
  }
  const BlockBuffer* block = GetBlock(file_, b);
  if (block == nullptr) {
    return false;
  }
  *prev = block->prev;
  return true;
}

MoveWindow::MoveWindow(OpenFileRecord* file, int32_t lowest)
    : file_(file),
      lowest_(lowest < 1 ? 1 : lowest),
      blocks_(static_cast<uint8_t*>(EngineAlloc(kBlocks * kBlockSize))),
      first_(0),
      count_(0) {}

MoveWindow::~MoveWindow() {
  WatchWrites(nullptr, 0);
  EngineFree(blocks_);
}

void MoveWindow::Bring(int32_t n, int32_t top) {
  if (blocks_ == nullptr || n < lowest_ || n > top || top - n >= kBlocks ||
      FindCachedBlock(file_, n) != nullptr) {
    return;
  }
  if (n < first_ || n >= first_ + count_) {
    // With lowest_ 100, top 500 gives blocks 437 to 500, and top 120 gives 100 to 120.
    first_ = top - kBlocks + 1 < lowest_ ? lowest_ : top - kBlocks + 1;
    count_ = top - first_ + 1;
    WatchWrites(file_, first_);
    int32_t bytes = count_ * kBlockSize;
    if (OSRead(file_->handle, blocks_, &bytes, BlockOffset(first_)) != kNoErr) {
      // An empty window holds no block, so the next Bring reads afresh.
      count_ = 0;
      return;
    }
  }
  BringIfHeld(n);
}

void MoveWindow::BringIfHeld(int32_t n) {
  // The range test comes first: it keeps the shift below 64 and turns away 0, the number of a
  // missing sibling.
  if (n < first_ || n >= first_ + count_ || ((WatchedWrites() >> (n - first_)) & 1) != 0 ||
      FindCachedBlock(file_, n) != nullptr) {
    return;
  }
  (void)GetBlockFromImage(file_, n,
                          blocks_ + static_cast<size_t>(n - first_) *
                                        kBlockSize);  // a block not taken in is read when needed
}
