// Why the platform refused a file operation, beyond what its result code can say. A result
// code is one of a few classes (-39 for a short write, -45 for any refusal of access, -120
// for any missing folder), so the same -39 stands for a full disk and for an input/output
// error. The layer therefore keeps, beside each code it returns for a refused platform call,
// the last such failure: the operation, the platform's own error number (errno natively,
// GetLastError on Windows) and the file it concerned. A message that shows a code reads it
// to name the file and the cause (OSDescribeLastFailure).
//
// The record is the layer's last failure only, not the cause of whatever code a caller holds
// later: a caller that wants it for one step clears it when the step begins
// (OSClearLastFailure) and reads it when the step has failed. Short reads and writes that
// the platform did not refuse (the end of a file) are not failures of the platform and
// leave the record alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fslayer/file_ops.h"
#include "fslayer/file_specs.h"

// The causes a message tells apart, whatever the platform's number for them.
enum class SystemReason : uint8_t {
  kNone = 0,        // no platform error known
  kIoError,         // the medium or its driver failed the transfer
  kDiskFull,        // no room left on the disk
  kQuotaExceeded,   // the user's share of the disk is used up
  kFileTooLarge,    // larger than the file system or a limit allows
  kAccessDenied,    // permissions refuse it
  kNotPermitted,    // the file system refuses the operation itself
  kReadOnlyMedium,  // the medium or the file system is read-only
  kInUse,           // another program holds the file (a lock, a sharing rule)
  kNotFound,        // no such file
  kNotAFolder,      // a part of the path that should be a folder is a file
  kIsAFolder,       // a folder where a file should be
  kLinkLoop,        // symbolic links that lead back to themselves
  kNameTooLong,     // a name or path the file system cannot hold
  kExists,          // something of that name exists already
  kTooManyOpen,     // the program or the system has too many files open
  kNoMemory,        // the system had no memory for the call
  kNoMedium,        // no medium in the drive, or the device is gone
  kIsAFile,         // a file where a folder should be
  kIsADevice,       // a device or a pipe where a file should be
  kOther,           // a platform error without a text of its own here
};

// The operations a failure is recorded for, in the words of a message: "NAME cannot be
// read".
enum class FailedOperation : uint8_t {
  kNone = 0,
  kOpenForReading,
  kOpenForWriting,
  kRead,
  kWrite,
  kCreate,
  kCreateFolder,
  kDelete,
  kRename,
  kResize,
  kMeasure,
  kPosition,
  kFlush,
  kClose,
};

struct LayerFailure {
  FailedOperation operation = FailedOperation::kNone;
  int32_t systemError = 0;  // 0: the platform gave none
  // The full path of the file, "" when the layer did not know it (a handle it did not open).
  char path[kPathBufferSize] = {};
};

// The platform's error number of the call that just failed (errno, GetLastError).
int32_t CurrentSystemError();
// The platform's numbers (system_failure_*.cpp) in the causes above. English texts of a fixed
// table rather than the platform's own (strerror, FormatMessage): they are the same on every
// machine and in every language, so tests and users' reports can rely on them.
SystemReason ReasonForSystemError(int32_t error);
// "the disk is full", "an input/output error", ...; "" for kNone.
const char* SystemReasonText(SystemReason reason);
// "cannot be read", "cannot be created", ...; "failed" for kNone.
const char* FailedOperationText(FailedOperation operation);

// Why `path` is not what it should be, a folder (`folderWanted`) or a plain file: kNone when
// it is one, else the platform's answer for the path itself (no such file, a loop of links,
// an input/output error) or what it is instead (kIsAFile, kIsAFolder, kIsADevice).
SystemReason OSPathProblem(const char* path, bool folderWanted);

const LayerFailure& OSLastFailure();
void OSClearLastFailure();
// Puts back a record kept before calls whose own failures must not take its place (the
// error log's writes, a side channel).
void OSRestoreLastFailure(const LayerFailure& failure);
// Records a failure of `operation` on `path` (null: unknown) with the system error of the
// call that just failed. The layer calls it for its own operations; code beside the layer
// that calls the platform itself (folder creation) calls it too, so that its failures are
// told the same way.
void OSNoteFailure(FailedOperation operation, const char* path);
// The same for an open file: the path is the one the layer opened the handle with.
void OSNoteHandleFailure(FailedOperation operation, OSHandle handle);

// "NAME cannot be written: the disk is full" for the last failure: NAME is its path, or
// `fallbackName` when it has none (null or "": nothing is written and the answer is false,
// as when nothing was recorded). The reason is left out when the platform gave none.
[[nodiscard]] bool OSDescribeLastFailure(const char* fallbackName, char* text, size_t capacity);
