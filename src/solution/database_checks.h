// Tests on single paths that the intake, the options file and the files page share.
#pragma once

#include <cstdint>

#include "solution/input_refusal.h"
#include "solution/solution_state.h"

// True when the file exists and is a supported database; a path that does not exist shows
// the "cannot be opened" message (IDS_CANNOT_OPEN).
[[nodiscard]] bool CheckDatabaseFile(const char* path);
// True for a database whose version text begins "Pro 5." (case-sensitive). Shows nothing.
[[nodiscard]] bool IsSupportedDatabase(SolutionFileEntry* entry);
// True when the file list already holds the same file.
[[nodiscard]] bool IsInSolution(const char* path);
// The index of the last entry of the file list that names the same file as `path`, or -1.
int32_t FindInSolution(const char* path);

// The test of CheckDatabaseFile without a message: true for a supported database, else
// `refusal` says why not (nothing there, not a plain file, the version check's code, or
// another version).
[[nodiscard]] bool ExamineDatabaseFile(const char* path, InputRefusal* refusal);
