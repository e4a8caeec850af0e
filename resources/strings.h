// The string table (zuz_strings): the tool's texts and dialogs; it uses no other library.
//
// Texts of the string table by number. The Windows program loads them from its own
// STRINGTABLE resource; the native build from the same table compiled in. Either way the
// texts are in the Windows character set.
#pragma once

#include <cstdint>

// Copies string `number` into `buffer` (at most capacity - 1 characters) and ends it with a
// zero byte; gives the number of characters copied, 0 when there is no such string.
// REQUIRES: capacity >= 1.
int32_t LoadResourceString(int32_t number, char* buffer, int32_t capacity);

// Loads string `number` and puts `values` in place of its placeholders ("%hs" and "%d"
// alike), in order; placeholders beyond `valueCount` stay as they are. The values are
// copied as text, never read as formats. Gives the length of the result.
int32_t FormatResourceString(int32_t number, char* buffer, int32_t capacity,
                             const char* const* values, int32_t valueCount);
