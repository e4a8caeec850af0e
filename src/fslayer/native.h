// The platform under the File system layer: one implementation per build
// (native_files_win32.cpp / native_files_posix.cpp, native_compare_*.cpp). The portable code
// above holds every rule of the layer (result codes, name limits, shortcut candidates) and
// asks these functions only what the platform alone can answer. Internal to the layer.
// Every function here that opens, creates, deletes, moves, transfers, cuts, flushes or closes
// asks the fault plan first (fault_plan.h), so that tests can fail it as the platform would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fslayer/drive_kind.h"
#include "fslayer/file_ops.h"
#include "fslayer/file_specs.h"

enum class FindResult { kFound, kNotFound, kDirectoryNotFound };

struct NativeEntry {
  char name[kPathBufferSize];  // as the file system stores it
  bool isDirectory;
  uint64_t size;
};

// The first entry matching `path` (wildcards * and ? allowed in its last component; natively,
// where a name may hold them, a name that exists as written is that entry).
[[nodiscard]] FindResult NativeFindFirst(const char* path, NativeEntry* entry);
// `path` (with its trailing separator) names the root of a drive; the root's existence is
// then asked with NativeRootExists, since a search cannot find a root.
[[nodiscard]] bool NativeIsRootPath(const char* path, size_t length);
[[nodiscard]] bool NativeRootExists(const char* path);
[[nodiscard]] bool NativeCurrentDirectory(char* buffer, size_t size);

// Why an open failed, in the classes the result codes tell apart.
enum class NativeError { kNone, kPathNotFound, kAccessDenied, kSharingViolation, kOther };
[[nodiscard]] NativeError NativeOpenExisting(const char* path, uint8_t mode, OSHandle* handle);
// Creates `path` empty for writing, unshared, replacing a file of that name.
[[nodiscard]] bool NativeCreateEmpty(const char* path, bool temporary);
[[nodiscard]] bool NativeDeleteFile(const char* path);
// Moves a file or directory; fails when something already exists at `to`.
[[nodiscard]] bool NativeMoveFile(const char* from, const char* to);

// method 0 from the start, 1 from the current position, 2 from the end.
[[nodiscard]] bool NativeSeek(OSHandle handle, int64_t offset, int method, int64_t* position);
// Transfers up to `count` bytes at the current position, which advances by what moved;
// `*done` receives what moved even when the call fails.
[[nodiscard]] bool NativeRead(OSHandle handle, void* buffer, int32_t count, int32_t* done);
[[nodiscard]] bool NativeWrite(OSHandle handle, const void* buffer, int32_t count, int32_t* done);
// The same at `position` (from the start, >= 0) in one call, without a separate seek. What
// becomes of the current position is the platform's: natively it stays where it was, on
// Windows it ends after the bytes moved. kUnplaced: the platform refused the transfer for
// reasons a seek would have refused it (a bad handle, a position it cannot reach), before
// anything moved.
enum class NativeTransfer { kDone, kFailed, kUnplaced };
[[nodiscard]] NativeTransfer NativeReadAt(OSHandle handle, void* buffer, int32_t count,
                                          int64_t position, int32_t* done);
[[nodiscard]] NativeTransfer NativeWriteAt(OSHandle handle, const void* buffer, int32_t count,
                                           int64_t position, int32_t* done);
[[nodiscard]] bool NativeFileLength(OSHandle handle, uint64_t* length);
// Cuts or extends the file at its current position.
[[nodiscard]] bool NativeSetEndHere(OSHandle handle);
[[nodiscard]] bool NativeFlush(OSHandle handle);
[[nodiscard]] bool NativeClose(OSHandle handle);

DriveKind NativeDriveKind(const char* path);
// The platform's temporary name in `directory` (ending with a separator) for a fixed
// unique number: the name is formed, no file is made.
[[nodiscard]] bool NativeTempFileName(const char* directory, const char* prefix, unsigned unique,
                                      char result[kPathBufferSize]);

// Text comparison of two NUL-terminated texts in the Windows character set: sign.
int NativeCompareText(const char* first, const char* second, bool caseSensitive);
// Two paths name the same place by text under the platform's rule for names.
[[nodiscard]] bool NativeSamePathText(const char* first, const char* second);
