// What the intake, the options file and the database checks ask the platform about one path
// before they take it: its full form, so that two ways of naming a file compare as one, and
// whether it names a plain file.
#pragma once

#include "fslayer/file_specs.h"

// `path` as a full path: natively joined to the current directory when relative, with "."
// components and doubled separators dropped; links are not resolved and ".." components are
// kept, since a ".." after a link climbs from the link's target, not from the folder that
// holds the link. On Windows the platform's full-path form. False when the result does not
// fit kPathBufferSize or `path` is empty.
[[nodiscard]] bool MakeFullPath(const char* path, char full[kPathBufferSize]);
// True when `path` (links followed) names a file, not a folder, pipe or device.
[[nodiscard]] bool IsPlainFile(const char* path);
