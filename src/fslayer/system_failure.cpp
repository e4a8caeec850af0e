#include "fslayer/system_failure.h"

#include <cstdio>
#include <cstring>

#include "fslayer/layer_state.h"

namespace {

// The paths the layer opened its handles with, so that a failure on an open file can name
// it. Fixed room: the tool holds a handful of files open at once; a handle beyond it is
// simply not named.
constexpr size_t kNamedHandles = 32;

struct NamedHandle {
  OSHandle handle = kInvalidHandle;
  char path[kPathBufferSize] = {};
};

NamedHandle* NamedHandles() {
  static NamedHandle table[kNamedHandles];
  return table;
}

void CopyPath(char* to, const char* from) {
  const size_t length = from == nullptr ? 0 : strnlen(from, kPathBufferSize - 1);
  if (length > 0) {
    std::memcpy(to, from, length);
  }
  to[length] = 0;
}

}  // namespace

const char* SystemReasonText(SystemReason reason) {
  switch (reason) {
    case SystemReason::kNone:
      return "";
    case SystemReason::kIoError:
      return "an input/output error";
    case SystemReason::kDiskFull:
      return "the disk is full";
    case SystemReason::kQuotaExceeded:
      return "the disk quota is used up";
    case SystemReason::kFileTooLarge:
      return "the file would be larger than allowed";
    case SystemReason::kAccessDenied:
      return "access is denied";
    case SystemReason::kNotPermitted:
      return "the operation is not permitted";
    case SystemReason::kReadOnlyMedium:
      return "the medium is read-only";
    case SystemReason::kInUse:
      return "another program is using the file";
    case SystemReason::kNotFound:
      return "no such file or folder";
    case SystemReason::kNotAFolder:
      return "a part of the path is a file, not a folder";
    case SystemReason::kIsAFolder:
      return "it is a folder";
    case SystemReason::kLinkLoop:
      return "its symbolic links form a loop";
    case SystemReason::kNameTooLong:
      return "the name is too long";
    case SystemReason::kExists:
      return "something of that name exists already";
    case SystemReason::kTooManyOpen:
      return "too many files are open";
    case SystemReason::kNoMemory:
      return "the system has no memory for it";
    case SystemReason::kNoMedium:
      return "the drive has no medium or the device is gone";
    case SystemReason::kIsAFile:
      return "it is a file, not a folder";
    case SystemReason::kIsADevice:
      return "it is a device or a pipe, not a file";
    case SystemReason::kOther:
      return "the system refused it";
  }
  return "";
}

const char* FailedOperationText(FailedOperation operation) {
  switch (operation) {
    case FailedOperation::kNone:
      return "failed";
    case FailedOperation::kOpenForReading:
      return "cannot be opened for reading";
    case FailedOperation::kOpenForWriting:
      return "cannot be opened for writing";
    case FailedOperation::kRead:
      return "cannot be read";
    case FailedOperation::kWrite:
      return "cannot be written";
    case FailedOperation::kCreate:
      return "cannot be created";
    case FailedOperation::kCreateFolder:
      return "cannot be created as a folder";
    case FailedOperation::kDelete:
      return "cannot be deleted";
    case FailedOperation::kRename:
      return "cannot be renamed";
    case FailedOperation::kResize:
      return "cannot change its length";
    case FailedOperation::kMeasure:
      return "cannot be measured";
    case FailedOperation::kPosition:
      return "cannot be positioned";
    case FailedOperation::kFlush:
      return "cannot be written to the disk";
    case FailedOperation::kClose:
      return "cannot be closed";
  }
  return "failed";
}

const LayerFailure& OSLastFailure() {
  return LayerState().lastFailure;
}

void OSClearLastFailure() {
  LayerState().lastFailure = LayerFailure{};
}

void OSRestoreLastFailure(const LayerFailure& failure) {
  LayerState().lastFailure = failure;
}

void OSNoteFailure(FailedOperation operation, const char* path) {
  const int32_t error = CurrentSystemError();
  LayerFailure& failure = LayerState().lastFailure;
  failure.operation = operation;
  failure.systemError = error;
  CopyPath(failure.path, path);
}

void OSNoteHandleFailure(FailedOperation operation, OSHandle handle) {
  const int32_t error = CurrentSystemError();
  const char* path = nullptr;
  for (size_t i = 0; i < kNamedHandles && path == nullptr; ++i) {
    if (NamedHandles()[i].handle == handle && handle != kInvalidHandle) {
      path = NamedHandles()[i].path;
    }
  }
  LayerFailure& failure = LayerState().lastFailure;
  failure.operation = operation;
  failure.systemError = error;
  CopyPath(failure.path, path);
}

void NoteOpenedHandle(OSHandle handle, const char* path) {
  NamedHandle* free = nullptr;
  for (size_t i = 0; i < kNamedHandles; ++i) {
    NamedHandle& named = NamedHandles()[i];
    if (named.handle == handle || (free == nullptr && named.handle == kInvalidHandle)) {
      free = &named;
      if (named.handle == handle) {
        break;
      }
    }
  }
  if (free != nullptr) {
    free->handle = handle;
    CopyPath(free->path, path);
  }
}

void ForgetHandle(OSHandle handle) {
  for (size_t i = 0; i < kNamedHandles; ++i) {
    if (NamedHandles()[i].handle == handle) {
      NamedHandles()[i].handle = kInvalidHandle;
    }
  }
}

bool OSDescribeLastFailure(const char* fallbackName, char* text, size_t capacity) {
  const LayerFailure& failure = OSLastFailure();
  const char* name = failure.path[0] != 0 ? failure.path : fallbackName;
  if (failure.operation == FailedOperation::kNone || name == nullptr || name[0] == 0 ||
      capacity == 0) {
    return false;
  }
  const char* reason = SystemReasonText(ReasonForSystemError(failure.systemError));
  if (reason[0] == 0) {
    std::snprintf(text, capacity, "%s %s", name, FailedOperationText(failure.operation));
  } else {
    std::snprintf(text, capacity, "%s %s: %s", name, FailedOperationText(failure.operation),
                  reason);
  }
  return true;
}
