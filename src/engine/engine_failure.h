// How the engine tells the application what it cannot return: the failure hook, and the
// damaged mark of an open file record. A file is marked damaged when its blocks show
// structure that cannot be followed (a block number outside the file, an entry that runs
// past its node's used bytes, a sibling walk longer than the file's block count, a child of
// the wrong level); every operation on a damaged file then ends at once with kErrDamaged or
// false.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// Calls the installed failure hook (or nothing) with the record and code.
void ReportFailure(OpenFileRecord* file, int16_t code);
// Marks the record damaged and tells the hook kErrDamaged the first time. `file` may be null.
// The record keeps where the damage was first found (the caller's source file and line), so
// that a check and the error log can say which test of the engine refused the file. (The
// builtins rather than std::source_location, which the fuzz build's clang does not have.)
void MarkDamaged(OpenFileRecord* file, const char* whereFile = __builtin_FILE(),
                 uint32_t whereLine = __builtin_LINE());
[[nodiscard]] inline bool IsDamaged(const OpenFileRecord* file) {
  return file == nullptr || file->damaged;
}
