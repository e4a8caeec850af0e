// The solution's file list: entries and renamed names kept in step, and the primary file.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"
#include "fslayer/result_codes.h"
#include "solution/solution_state.h"

// Paths longer than this are refused by AddSolutionFile.
inline constexpr int32_t kMaxSolutionPathLength = 130;

// Fills `entry` from a full path: the name after the last separator (engine character set,
// cut at 255), the directory up to and including it (cut to fit), flag bytes 0 ... 1 0.
void MakeFileEntry(const char* path, SolutionFileEntry* entry);

// Appends the file. A path of more than 130 characters is refused with the build error
// message for -37 over `owner` and the list stays as it was. 0, -37, or -108 when a block
// cannot grow.
[[nodiscard]] OSErr AddSolutionFile(void* owner, const char* path);
// Appends the file without the length limit and without a message (the options file's
// primary file). 0 or -108.
[[nodiscard]] OSErr AppendSolutionFile(const char* path);
// Removes entry `index` and its renamed name; later ones move down, the freed last slots
// are zeroed. The primary index is left for the caller to choose again.
void RemoveSolutionFile(int32_t index);
// Makes `index` the primary file (an index out of range selects the first file), copies its
// name and directory, fills an empty location, and derives the solution name unless edited.
void SetPrimaryFile(int32_t index);

// The locked blocks; each lock is paired with its unlock, and no pointer survives a call
// that may grow the list.
SolutionFileEntry* LockEntries();
void UnlockEntries();
RenamedName* LockRenamedNames();
void UnlockRenamedNames();

// The name entry `index` gets in the solution folder, counted, engine character set, with the
// engine's extension (as the update phase and the unattended start's checks name it).
void EntryOutputName(int32_t index, uint8_t out[256]);
// The entry's full path, its directory and name, Windows character set, zero-terminated.
void EntryFullPath(int32_t index, char path[kPathBufferSize + 256]);

// Resizes both blocks to exactly `count` entries (zero-filled growth) and sets the count.
[[nodiscard]] OSErr ResizeFileList(int16_t count);
