// The build error message: IDS_PATH_TOO_LONG for a path that is too long (-37), IDS_BUILD_FAILED
// for every other code, both filled with the phase number and the code, as the user and support
// know them. What the phase and the code cannot say is added after them: the file (what the file
// layer recorded of the step's refused call, else the step's own subject, build_subject.h), what
// could not be done with it, and why, in words:
//   The solution could not be created. (Phase 2, error -39) FOLDER/x00000002 cannot be
//   written: the disk is full.
// The platform's cause, when there is one, takes the place of the code's general meaning,
// which for a code of many causes would mislead (-39 reads "a file ended before ..." for a
// full disk). Without a file the meaning stays inside the parenthesis, as
//   The solution could not be created. (Phase 2, error -39: a file ended before ...)
#pragma once

#include <cstddef>
#include <cstdint>

#include "fslayer/result_codes.h"

// The message for `code` with the current phase number; gives its length.
int32_t FormatBuildError(OSErr code, char* text, size_t capacity);
