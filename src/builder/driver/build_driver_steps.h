// The build driver's steps below FinishSolution (build_driver.h): the opening check
// and the phases run inside the new solution folder.
#pragma once

#include "fslayer/result_codes.h"

// 0 when every solution file opens read-only, else the first failing code (files are tried
// from the last to the first). The entries then name the files actually opened.
[[nodiscard]] OSErr CheckSolutionFiles();
// Runs copy, update and (with a runtime) the runtime engine inside the solution folder.
// True on success; on failure the message (not for a cancel) has been shown and the folder
// removed. The error log is stopped either way.
[[nodiscard]] bool BuildSolution(void* owner);
