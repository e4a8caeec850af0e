// The tool's own folder: the folder of the running program, where the error log and the
// options file are kept. Tests point it at a folder of their own.
#pragma once

#include "fslayer/file_specs.h"

// The folder with a trailing separator. Falls back to the current directory when the
// program's path cannot be had; false when neither is known (`folder` is then empty).
bool GetProgramFolder(char folder[kPathBufferSize]);
// Null (or empty) restores the program's own folder.
void SetProgramFolderForTesting(const char* folder);

// The platform's answers (program_folder_*.cpp): the running program's full path, and the
// current directory.
bool PlatformProgramPath(char path[kPathBufferSize]);
bool PlatformCurrentDirectory(char path[kPathBufferSize]);
