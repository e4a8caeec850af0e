// Transfers and positions on open files. Positions beyond 32 bits exist only in the
// platform; the layer's callers see lengths and positions below 4 GiB or a result code.
#include "fslayer/file_ops.h"
#include "fslayer/layer_state.h"
#include "fslayer/native.h"
#include "fslayer/system_failure.h"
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
    const bool read = NativeRead(handle, buffer, wanted, &done);
    if (read && done == wanted) {
      return kNoErr;
    }
    if (!read) {
      OSNoteHandleFailure(FailedOperation::kRead, handle);
    }
    *count = done;
    return kErrEndOfFile;
  }
  // A position that cannot be set leaves the count as it was.
  if (position < 0) {
    return kErrEndOfFile;
  }
  const NativeTransfer moved = NativeReadAt(handle, buffer, wanted, position, &done);
  if (moved != NativeTransfer::kDone) {
    OSNoteHandleFailure(FailedOperation::kRead, handle);
  }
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
  // A write the platform refused is recorded with its cause (a full disk); one that moved
  // fewer bytes without a refusal has none to give.
  bool written = false;
  if (position == kCurrentPosition) {
    written = NativeWrite(handle, buffer, count, &done);
  } else {
    written = NativeWriteAt(handle, buffer, count, position, &done) == NativeTransfer::kDone;
  }
  if (!written) {
    OSNoteHandleFailure(FailedOperation::kWrite, handle);
  }
  return written && done == count ? kNoErr : kErrEndOfFile;
}

OSErr OSGetEOF(OSHandle handle, uint32_t* size) {
  uint64_t length = 0;
  if (!NativeFileLength(handle, &length)) {
    OSNoteHandleFailure(FailedOperation::kMeasure, handle);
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
  if (!SeekFromStart(handle, size) || !NativeSetEndHere(handle)) {
    OSNoteHandleFailure(FailedOperation::kResize, handle);
    return kErrBusy;
  }
  return kNoErr;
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
  if (!NativeFlush(handle)) {
    OSNoteHandleFailure(FailedOperation::kFlush, handle);
    return kErrBusy;
  }
  return kNoErr;
}

OSErr OSClose(OSHandle handle) {
  const bool closed = NativeClose(handle);
  if (!closed) {
    OSNoteHandleFailure(FailedOperation::kClose, handle);
  }
  // The handle is gone either way: a failed close does not leave it open.
  ForgetHandle(handle);
  return closed ? kNoErr : kErrBusy;
}

uint32_t OSSeconds() {
  return static_cast<uint32_t>(TickCount64() / 1000);
}
