// The names the build gives its files in the solution folder, checked before the folder is
// made: every database's name must be its own there and every file's path must fit. A
// database named like a runtime file (QBRCORE.DLL, the executable, the user library) would
// be overwritten by the runtime writer; one named like a temporary copy ("x" and 8 digits,
// one per database) would take the place of another database's copy; a path of 260
// characters or more cannot be made. Names are compared without regard to case, as Windows
// compares them, on every platform, so that a solution built natively builds on Windows.
#pragma once

#include "fslayer/file_specs.h"

// `folder` is the folder the build would make (without its separator). Shows a Caution
// message for every database or runtime file that cannot have its name there, naming the
// clash or the limit, and gives false when there was one.
[[nodiscard]] bool CheckNamesInFolder(void* owner, const char* folder);
