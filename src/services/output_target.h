// Opening a file the user named for the tool to write into (the headless program's --log and
// --report): the file is opened, never deleted and made anew, so that a symbolic link is
// written through and the file keeps its owner, its permissions and its other links.
// - A plain file is made when missing, and cut to nothing once it is open and held: natively
//   under an exclusive lock, as the file layer holds its files, so that a file another run
//   of the tool is writing is refused rather than cut under it; on Windows unshared for
//   writing.
// - A device or a pipe (/dev/null, a terminal, a FIFO, NUL) is written as it is: there is
//   nothing to cut, and a pipe's reader gets the bytes.
// - The very file that standard output or standard error goes to (/dev/stderr, or its
//   path, with the stream redirected into a file) is written through that stream, at its
//   position, so that what the stream holds stays and what follows comes after it. The
//   caller flushes its own buffered output to the streams first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fslayer/file_ops.h"

enum class OutputTargetKind : uint8_t {
  kPlainFile,       // made or cut; can be read back afterwards
  kDeviceOrPipe,    // written as it is
  kStandardStream,  // written through standard output or error
};

struct OutputTarget {
  OSHandle handle =
      kInvalidHandle;  // written with OSWrite at the current position, closed with OSClose
  OutputTargetKind kind = OutputTargetKind::kPlainFile;
};

// 0 with `target` open for writing, or the platform's error number (natively errno, on
// Windows GetLastError's); a plain file that another holder keeps open is refused with
// kOutputTargetHeld.
[[nodiscard]] int32_t OpenOutputTarget(const char* path, OutputTarget* target);
inline constexpr int32_t kOutputTargetHeld = -2;

// A short text for an error number of OpenOutputTarget (and of the platform's file calls).
void DescribeSystemError(int32_t error, char* text, size_t size);
