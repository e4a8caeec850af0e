// LocalVerify: the headers of all leaves, read from the file itself, checked for
// consistency (for at most 30 seconds), then the file compacted unless it is read-only.
#include <cstdint>

#include "engine/big_endian.h"
#include "engine/cache/block_cache.h"
#include "engine/compaction/compaction.h"
#include "engine/engine_failure.h"
#include "engine/progress_hooks.h"
#include "engine/read/lookup.h"

namespace {

constexpr uint32_t kVerifySeconds = 30;

struct RawHeader {
  int16_t level;
  int32_t prev;
  int32_t next;
  int16_t first;
  int16_t used;
};

OSErr ReadRawHeader(OpenFileRecord* file, int32_t block, RawHeader* header) {
  uint8_t bytes[kBlockHeaderSize];
  int32_t count = kBlockHeaderSize;
  const OSErr err =
      OSRead(file->handle, bytes, &count, (static_cast<int64_t>(block) + 1) * kBlockSize);
  if (err != kNoErr) {
    return err;
  }
  header->level = GetBE16(bytes);
  header->prev = GetBE32(bytes + 2);
  header->next = GetBE32(bytes + 6);
  header->first = GetBE16(bytes + 10);
  header->used = GetBE16(bytes + 12);
  return kNoErr;
}

// The leaf walk from block 2; 10001 for a header that fails, a read error as it is.
OSErr WalkLeaves(OpenFileRecord* file, int32_t highest, ProgressHandle handle) {
  const uint32_t deadline = OSSeconds() + kVerifySeconds;
  int32_t previous = 0;
  int32_t b = 2;
  for (int32_t steps = 0; b != 0; ++steps) {
    RawHeader h{};
    if (steps > highest || b < 2 || b > highest) {
      return kErrDamaged;
    }
    const OSErr err = ReadRawHeader(file, b, &h);
    if (err != kNoErr) {
      return err;
    }
    if (h.level != 0 || h.prev != previous || h.next < 0 || h.next > highest || h.first < 1 ||
        h.first > h.used || h.used < 1 || h.used > kBlockDataSize) {
      return kErrDamaged;
    }
    previous = b;
    (void)CallProgressStep(handle, 0);  // the check shows progress; its time limit ends it
    if (OSSeconds() > deadline) {
      break;
    }
    b = h.next;
  }
  return kNoErr;
}

}  // namespace

OSErr LocalVerify(EngineId id) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr) {
    return kErrDamaged;
  }
  OpenFileRecord* file = entry->file;
  const bool readOnly = (file->flags & (kFileReadOnly | kFileOldLayout)) != 0;
  if ((file->flags & kFileOldLayout) != 0) {
    return kNoErr;  // the old layout has no current-layout blocks to check
  }
  // The check reads the file itself. Blocks still waiting in the cache are written first,
  // or a database with unwritten changes (a new one above all) would look damaged; so is the
  // length grown ahead cut, or the length below would not match.
  if (!readOnly) {
    FlushFileBlocks(file);
    (void)TrimGrownLength(file);  // a file left long fails the length check below
  }
  RawHeader root{};
  OSErr err = ReadRawHeader(file, 1, &root);
  if (err != kNoErr) {
    return err;
  }
  uint32_t size = 0;
  err = OSGetEOF(file->handle, &size);
  if (err != kNoErr) {
    return err;
  }
  if (root.next < 2 || root.next > 2097149 ||
      size != (static_cast<uint32_t>(root.next) + 2) * kBlockSize) {
    return kErrDamaged;
  }
  ProgressHandle handle = nullptr;
  CallProgressBegin(&handle, 0, 288);
  CallProgressSetText(handle, file->spec);
  OSErr result = WalkLeaves(file, root.next, handle);
  if (result == kNoErr && !readOnly) {
    result = CompressFile(id, handle);
  }
  CallProgressEnd(&handle);
  return result;
}
