// The tool's own folder: the folder of the running program, where the error log and the
// options file are kept when it can be written. Tests point it at a folder of their own.
#pragma once

#include "fslayer/file_specs.h"

// The folder with a trailing separator. Falls back to the current directory when the
// program's path cannot be had; false when neither is known (`folder` is then empty).
[[nodiscard]] bool GetProgramFolder(char folder[kPathBufferSize]);
// Null (or empty) restores the program's own folder.
void SetProgramFolderForTesting(const char* folder);

// Where the tool writes its own files (the error log, the options file), with a trailing
// separator: the program's folder when a file can be made there, else the user's folder for
// the tool (PlatformUserToolFolder), made when missing. False when neither can be written
// (`folder` is then empty).
[[nodiscard]] bool GetToolFilesFolder(char folder[kPathBufferSize]);

// The platform's answers (program_folder_*.cpp): the running program's full path, and the
// current directory.
[[nodiscard]] bool PlatformProgramPath(char path[kPathBufferSize]);
[[nodiscard]] bool PlatformCurrentDirectory(char path[kPathBufferSize]);
long PlatformProcessId();
// Creates the file at `path` anew, exclusively, and removes it again: whether that worked.
[[nodiscard]] bool PlatformCreateAndRemoveFile(const char* path);
// The user's own folder for the tool, with a trailing separator, made when missing:
// "%LOCALAPPDATA%\Quillbase Zuzararur\" (below the temporary folder when LOCALAPPDATA is
// not set) on Windows, "$XDG_STATE_HOME/quillbase-zuzararur/" (below "~/.local/state" when
// XDG_STATE_HOME is not set or not absolute) natively. False when it cannot be had or made.
[[nodiscard]] bool PlatformUserToolFolder(char folder[kPathBufferSize]);
