// The solution folder: made new for every build beside the solution files, removed again
// when the build fails.
#pragma once

#include "fslayer/file_specs.h"
#include "fslayer/result_codes.h"

// The highest number tried in front of the folder name ("999-Sales Solution Folder").
inline constexpr int kMaxFolderNumber = 999;
// The longest temporary name a file gets in the folder ("x" and 8 digits).
inline constexpr int kTemporaryNameLength = 9;

// Makes the folder "<location><solution name> Folder", or when that name is taken the first
// of "<location>1-<solution name> Folder" ... "999-..." that is free, and keeps it as the
// build's folder (build_state.h), with the separator at its end. A refusal other than a taken
// name ends the rule at once with its code. On failure the build has no folder and the
// result says why; the location is never changed.
[[nodiscard]] OSErr MakeSolutionFolder();
// The folder MakeSolutionFolder would make now, made nowhere (the dry run's): the first
// candidate at whose path nothing exists, without the separator at its end. kErrBadName as
// MakeSolutionFolder gives it; kErrCreateFailed when every name is taken. Whether the
// location lets a folder be made is not known until one is.
[[nodiscard]] OSErr PlanSolutionFolder(char path[kPathBufferSize]);
// Deletes the files in the folder that the spec's directory names, then the folder. What
// cannot be removed is said (IDS_FOLDER_NOT_REMOVED, as a caution and in the error log),
// naming the first file left or the folder itself; false then.
[[nodiscard]] bool RemoveSolutionFolder(const FileSpec* folderSpec);
