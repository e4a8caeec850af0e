// The write watch: which of 64 blocks were written since a copy of them was read beside the
// cache (compaction's reads), so that the copy is known to be stale. Apart from the transfers
// because only the reads beside the cache ask for it.
#include "engine/cache/cache_state.h"
#include "engine/engine_state.h"

void WatchWrites(const OpenFileRecord* file, int32_t first) {
  Cache().watch = WriteWatch{file, first, 0};
}

uint64_t WatchedWrites() {
  return Cache().watch.written;
}

void NoteWatchedWrite(const BlockBuffer* buffer) {
  WriteWatch& watch = Cache().watch;
  const int64_t watched = int64_t{buffer->blockNumber} - watch.first;
  if (buffer->file == watch.file && watched >= 0 && watched < 64) {
    watch.written |= uint64_t{1} << watched;
  }
}
