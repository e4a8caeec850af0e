// The folder operations the build needs and the File system layer does not offer: make a
// folder, delete the files directly inside one, remove an empty one. Paths are full platform
// paths (Windows character set) of at most 259 characters; a folder path may end with the
// separator.
#pragma once

#include "fslayer/result_codes.h"

// 0, or why the folder could not be made: -120 when the parent is missing, -45 when access
// is denied, 10000 for any other refusal. *taken tells whether the refusal was that something
// of that name exists already (false on success): only then may a caller try another name,
// since an input/output error or a full disk would refuse every other name too.
[[nodiscard]] OSErr MakeFolder(const char* path, bool* taken);
// Deletes every file that "*" finds directly in the folder; subfolders are not entered. False
// when a file could not be deleted (or the folder not be read); `left` (kPathBufferSize + 256
// bytes) then receives the path of the first file left.
[[nodiscard]] bool DeleteFilesInFolder(const char* path, char* left);
// Removes the folder when it is empty; false when it is still there.
[[nodiscard]] bool RemoveEmptyFolder(const char* path);
