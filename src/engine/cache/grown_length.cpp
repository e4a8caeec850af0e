// The file's length as the block cache sees it: the range of block numbers it accepts, the
// grow-ahead that extends a file many blocks at a time for its new blocks, and the cut that
// gives the file its exact length back at every flush and close. Apart from the lookup and
// transfers, which only read the limit these set.
#include "engine/cache/cache_state.h"

namespace {

// Growing the file one block per new block cost a length change per block (a sixth of an
// ordered insert). The file is grown kGrowAheadBlocks beyond the block asked for instead,
// and every flush and close cuts it back (TrimGrownLength), so that a flushed or closed file
// is exactly as long as one grown a block at a time. Between flushes the disk holds at most
// kGrowAheadBlocks unused blocks past the highest block; a stop there leaves a file longer
// than its highest block, as a stop before the root's write always could.
// As many blocks as the read-ahead window holds, 64: the length changes drop to one in 64,
// and a stop leaves at most 64 KiB over.
constexpr uint32_t kGrowAheadBlocks = 64;

}  // namespace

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
