// Transfers and positions on open files. Positions beyond 32 bits exist only in the
// platform; the layer's callers see lengths and positions below 4 GiB or a result code.
#include "fslayer/file_ops.h"
#include "fslayer/native.h"
#include "fslayer/tick_count.h"

namespace {

constexpr int64_t kCurrentPosition = -1;
constexpr uint64_t k4GiB = uint64_t{1} << 32;

bool SeekFromStart(OSHandle handle, int64_t position) {
  int64_t reached = -1;
  return position >= 0 && NativeSeek(handle, position, 0, &reached) && reached == position;
}

}  // namespace

OSErr OSRead(OSHandle handle, void* buffer, int32_t* count, int64_t position) {
  const int32_t wanted = *count < 0 ? 0 : *count;
  int32_t done = 0;
  if (position == kCurrentPosition) {
    if (NativeRead(handle, buffer, wanted, &done) && done == wanted) {
      return kNoErr;
    }
    *count = done;
    return kErrEndOfFile;
  }
  // A position that cannot be set leaves the count as it was.
  if (position < 0) {
    return kErrEndOfFile;
  }
  const NativeTransfer moved = NativeReadAt(handle, buffer, wanted, position, &done);
  if (moved == NativeTransfer::kUnplaced) {
    return kErrEndOfFile;
  }
  if (moved == NativeTransfer::kDone && done == wanted) {
    return kNoErr;
  }
  *count = done;
  return kErrEndOfFile;
}

OSErr OSWrite(OSHandle handle, const void* buffer, int32_t count, int64_t position) {
  if (position != kCurrentPosition && position < 0) {
    return kErrEndOfFile;
  }
  if (count < 0) {
    return kErrEndOfFile;
  }
  int32_t done = 0;
  if (position == kCurrentPosition) {
    return NativeWrite(handle, buffer, count, &done) && done == count ? kNoErr : kErrEndOfFile;
  }
  return NativeWriteAt(handle, buffer, count, position, &done) == NativeTransfer::kDone &&
                 done == count
             ? kNoErr
             : kErrEndOfFile;
}

OSErr OSGetEOF(OSHandle handle, uint32_t* size) {
  uint64_t length = 0;
  if (!NativeFileLength(handle, &length)) {
    *size = 0;
    return kErrOpFailed;
  }
  if (length >= k4GiB) {
    *size = 0;
    return kErrTooLarge;
  }
  *size = static_cast<uint32_t>(length);
  return kNoErr;
}

OSErr OSSetEOF(OSHandle handle, uint32_t size) {
  if (!SeekFromStart(handle, size)) {
    return kErrBusy;
  }
  return NativeSetEndHere(handle) ? kNoErr : kErrBusy;
}

OSErr OSGetFPos(OSHandle handle, uint32_t* position) {
  int64_t reached = -1;
  // A position past 4 GiB has no 32-bit form; reporting its low half would name another
  // place in the file.
  if (!NativeSeek(handle, 0, 1, &reached) || reached < 0 ||
      static_cast<uint64_t>(reached) >= k4GiB) {
    return kErrOpFailed;
  }
  *position = static_cast<uint32_t>(reached);
  return kNoErr;
}

OSErr OSSetFPos(OSHandle handle, int16_t method, int32_t offset) {
  // The move succeeds when it lands where it was asked to: at `offset` from the start, the
  // current position or the end. (Comparing with `offset` alone would fail every correct
  // move from the current position or the end.)
  int64_t origin = 0;
  if (method == 1) {
    if (!NativeSeek(handle, 0, 1, &origin)) {
      return kErrEndOfFile;
    }
  } else if (method == 2) {
    uint64_t length = 0;
    if (!NativeFileLength(handle, &length)) {
      return kErrEndOfFile;
    }
    origin = static_cast<int64_t>(length);
  } else if (method != 0) {
    return kErrEndOfFile;
  }
  const int64_t target = origin + offset;
  int64_t reached = -1;
  if (target < 0 || !NativeSeek(handle, offset, method, &reached) || reached != target) {
    return kErrEndOfFile;
  }
  return kNoErr;
}

OSErr OSFlushFile(OSHandle handle) {
  return NativeFlush(handle) ? kNoErr : kErrBusy;
}

OSErr OSClose(OSHandle handle) {
  return NativeClose(handle) ? kNoErr : kErrBusy;
}

uint32_t OSSeconds() {
  return static_cast<uint32_t>(TickCount64() / 1000);
}
