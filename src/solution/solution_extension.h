// The extension the output files get, held in three forms that are always set together:
// as typed (Windows set), in the engine set, and wide ("." and three 16-bit units).
#pragma once

// Sets all three forms from the first three characters of `text` (all of it when shorter).
void SetSolutionExtension(const char* text);
