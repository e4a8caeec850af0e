// The verification phase (phase 23): the last step before a build may say it created a
// solution. Every output is re-opened read-only and checked, so that damage that passed
// through the copy and update (or a write the platform reported as done but that did not
// land) fails the build instead of reaching the user's customers:
// - each database of the folder opens, and the engine's structural check finds nothing;
// - its options record under [2, 77] is the one chosen (the binding key decoded from it is
//   the key given, the primary flag set only in the primary file), or, when the build
//   stores none, exactly what the input held;
// - every file reference that names a solution file names a file of the folder;
// - with a runtime, each runtime file holds exactly what the writer wrote: its payload with
//   the solution's stamps, no byte more or less.
// A finding is logged as "MSG 0000" with the output's name and a line saying what was found,
// and ends the phase with its code (result_codes.h).
#pragma once

#include "builder/runtime/runtime_stamp.h"
#include "fslayer/result_codes.h"

// 0, or the code of the first finding. `runtimeValues` is null when no runtime was written.
[[nodiscard]] OSErr VerifySolutionFiles(const RuntimeStampValues* runtimeValues);

// The parts, for tests: file `index` of the list, already in the solution folder under its
// output name; and the runtime files.
[[nodiscard]] OSErr VerifyOutputDatabase(int32_t index);
[[nodiscard]] OSErr VerifyRuntimeFiles(const RuntimeStampValues* values);
