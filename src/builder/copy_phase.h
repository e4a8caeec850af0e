// The copy phase (phase 2): every solution file is copied byte for byte, in blocks of 16000
// bytes through the build's one copy buffer, into the solution folder under its temporary
// name, from the last file to the first. The database is opened through the engine only to
// be sure it is one the engine accepts and to hold it open for reading while it is copied;
// the user's file is never opened for writing.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"
#include "fslayer/result_codes.h"

// 0, or the first failing result code (-128 when the user cancelled).
[[nodiscard]] OSErr CopySolutionFiles();
[[nodiscard]] OSErr CopySolutionFile(int32_t index);
// "x" and the index as 8 zero-padded decimal digits: "x00000000", "x00000012".
void TemporaryFileName(int32_t index, FileSpec* spec);
