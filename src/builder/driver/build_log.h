// The error log lines the update phase writes about the database it is processing. Every
// warning or error is preceded by "MSG 0000 Possible error found when processing file "
// and the file's name; names are appended as they are held (engine character set) and an
// entry is cut at 255 characters.
#pragma once

#include <cstdint>

// String `number`, with `name` (counted) appended when not null.
void LogBuildMessage(int32_t number, const uint8_t* name);
// The two lines: MSG 0000 with `fileName`, then string `number`.
void LogFileProblem(const uint8_t* fileName, int32_t number);
