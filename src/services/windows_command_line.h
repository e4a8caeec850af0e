// Splitting the Windows program's command-line text, in which paths follow one another
// without reliable separators. Every path begins with a drive letter and ":" or with two
// backslashes, so the text is cut at those marks. Pure text work: tested in both builds.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"

// The number of ":" characters plus the backslash pairs (three in a row count twice), one
// less when the text ends with a backslash.
int32_t CountWindowsPathArguments(const char* text);
// The n-th path (from 1) as the text holds it, before shortcuts and long names; false (and
// an empty path) when the text has fewer than n. Cut at 259 characters.
[[nodiscard]] bool SplitWindowsPathArgument(int32_t n, const char* text,
                                            char path[kPathBufferSize]);
