// Paths taken out of a text: the command line, and each file's full path on the files page.
// The Windows program splits its text (windows_command_line.h); natively the command line
// comes as argv, so a text is one path.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"

// The number of paths in `text`.
int32_t CountPathArguments(const char* text);
// The n-th path (from 1) with shortcut chains followed (up to 20 steps) and every component
// in its long form; `name` is its last component, empty when the text has fewer than n.
void GetPathArgument(int32_t n, const char* text, char name[kPathBufferSize],
                     char path[kPathBufferSize]);
// Turns a path of the form letter, ":", backslash into the long form of every component
// (as the file system stores it) when every component exists; otherwise leaves it. `name`
// receives the last component. Natively there is nothing to expand.
void ExpandLongPath(char path[kPathBufferSize], char name[kPathBufferSize]);

// The platform's part: the n-th raw path of a text (path_arguments_*.cpp).
[[nodiscard]] bool RawPathArgument(int32_t n, const char* text, char path[kPathBufferSize]);
