#include "builder/runtime/runtime_compare.h"

#include <cstring>

#include "builder/runtime/runtime_writer.h"

OSErr CompareRuntimeWrite(void* comparison, OSHandle handle, const void* buffer, int32_t count,
                          int64_t position) {
  RuntimeComparison& c = *static_cast<RuntimeComparison*>(comparison);
  uint8_t read[kPayloadChunkSize];
  for (int32_t done = 0; done < count && !c.differs;) {
    int32_t chunk = count - done < kPayloadChunkSize ? count - done : kPayloadChunkSize;
    const int64_t at = position < 0 ? -1 : position + done;
    // Only a read that delivered the whole chunk has bytes to compare: a short one (the file
    // ends early, a read failed) gives its count, but a position that could not be set
    // leaves the count as asked and the buffer unread.
    if (OSRead(handle, read, &chunk, at) != kNoErr ||
        std::memcmp(read, static_cast<const uint8_t*>(buffer) + done, static_cast<size_t>(chunk)) !=
            0) {
      c.differs = true;
    }
    done += chunk;
  }
  c.compared += static_cast<uint32_t>(count);
  return kNoErr;
}
