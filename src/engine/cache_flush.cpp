// Write-back beyond eviction: flushing one file or all files, and the idle flush, which
// writes one block per call once a burst of changes has settled (5 seconds after the last
// change), grown large (64 dirty blocks) or gone on long (15 seconds into a busy period).
#include "engine/cache_state.h"
#include "engine/id_table.h"

namespace {
constexpr int kIdleDirtyThreshold = 64;
constexpr uint32_t kIdleQuietSeconds = 5;
constexpr uint32_t kIdleBusySeconds = 15;
}  // namespace

void MarkActivity() {
  CacheState& c = Cache();
  const uint32_t t = OSSeconds();
  if (c.lastChange == 0) {
    c.busyStart = t;
  }
  c.lastChange = t;
}

void LocalFlushFile(EngineId id) {
  IdEntry* entry = IdEntryOf(id);
  if (entry == nullptr || entry->state != kIdOwner || entry->file == nullptr) {
    return;
  }
  OpenFileRecord* file = entry->file;
  if ((file->flags & kFileDirty) == 0 || (file->flags & kFileReadOnly) != 0) {
    return;
  }
  FlushFileBlocks(file);
  TrimGrownLength(file);
  OSFlushFile(file->handle);
  file->flags = static_cast<uint8_t>(file->flags & ~kFileDirty);
}

void LocalFlushBuffers() {
  FlushAllBlocks();
  for (int i = 1; i <= IdHighWaterMark(); ++i) {
    IdEntry* entry = IdEntryOf(static_cast<EngineId>(i));
    if (entry == nullptr || entry->state != kIdOwner || entry->file == nullptr) {
      continue;
    }
    OpenFileRecord* file = entry->file;
    if ((file->flags & kFileDirty) != 0 && (file->flags & kFileReadOnly) == 0) {
      TrimGrownLength(file);
      OSFlushFile(file->handle);
      file->flags = static_cast<uint8_t>(file->flags & ~kFileDirty);
    }
  }
}

void LocalIdleFlush() {
  CacheState& c = Cache();
  if (c.lastChange == 0) {
    return;
  }
  const uint32_t t = OSSeconds();
  if (c.dirtyCount < kIdleDirtyThreshold && t - c.lastChange < kIdleQuietSeconds &&
      t - c.busyStart < kIdleBusySeconds) {
    return;
  }
  if (c.dirtyOldest == nullptr) {
    LocalFlushBuffers();
    c.lastChange = 0;
    return;
  }
  c.idleLast = c.dirtyOldest;
  WriteAndUnlink(c.dirtyOldest);
  c.busyStart = t;
}
