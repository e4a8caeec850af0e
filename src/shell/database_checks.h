// Tests on single paths that the intake, the options file and the files page share.
#pragma once

#include "solution/solution_state.h"

// True when the file exists and is a supported database; a path that does not exist shows
// the "cannot be opened" message (string 40).
bool CheckDatabaseFile(const char* path);
// True for a database whose version text begins "Pro 5." (case-sensitive). Shows nothing.
bool IsSupportedDatabase(SolutionFileEntry* entry);
// True when the file list already holds the same file.
bool IsInSolution(const char* path);
