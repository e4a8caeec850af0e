// Write-back beyond eviction: flushing one file or all files, and the idle flush, which
// writes one block per call once a burst of changes has settled (5 seconds after the last
// change), grown large (64 dirty blocks) or gone on long (15 seconds into a busy period).
#include "engine/cache/cache_state.h"
#include "engine/engine_failure.h"
#include "engine/engine_state.h"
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

bool FlushToMedium(OpenFileRecord* file) {
  if (OSFlushFile(file->handle) == kNoErr) {
    return true;
  }
  ReportFailure(file, kHookWriteFailed);
  MarkDamaged(file);
  return false;
}

void TrimGrownLengthAtClose(OpenFileRecord* file) {
  if (!TrimGrownLength(file)) {
    ReportFailure(file, kHookWriteFailed);
    MarkDamaged(file);
  }
}

bool CloseFileHandle(OpenFileRecord* file) {
  const bool written = (file->flags & kFileReadOnly) == 0;
  const bool closed = OSClose(file->handle) == kNoErr;
  file->handle = kInvalidHandle;
  if (!closed && written) {
    ReportFailure(file, kHookWriteFailed);
    MarkDamaged(file);
  }
  return closed;
}

// A flush that fails keeps the file's dirty flag: its blocks have not been shown to reach the
// medium, and a later flush or the close tries again (the damaged mark stays either way).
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
  (void)TrimGrownLength(file);  // a cut that fails is made again later
  if (FlushToMedium(file)) {
    file->flags = static_cast<uint8_t>(file->flags & ~kFileDirty);
  }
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
      (void)TrimGrownLength(file);  // a cut that fails is made again later
      if (FlushToMedium(file)) {
        file->flags = static_cast<uint8_t>(file->flags & ~kFileDirty);
      }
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
