// Texts of the wizard's fields: file names typed by the user and texts shortened for
// display. Windows character set, NUL-terminated.
#pragma once

#include <cstdint>

// Blanks around the text removed; nothing left becomes "_"; every forbidden name character
// (double quote * / : < > ? \ |) becomes "_". In place.
void CleanFileName(char* text);
// False when the text holds a forbidden name character; true otherwise, also when empty.
[[nodiscard]] bool IsValidFileName(const char* text);
// Copies `text` into `out` for display: a text of capacity - 3 characters or more shows as
// its first capacity - 3 characters and "...", so the result has at most `capacity`
// characters. With no text or a capacity below 4, empty.
// REQUIRES: `out` holds capacity + 1 bytes (the zero byte after the dots has a place of its
// own, so a shortened text never writes past the field).
void ElideText(const char* text, char* out, int32_t capacity);

// A counted string in the engine character set as C text in the Windows set.
// REQUIRES: `out` holds 256 bytes.
void CountedToWindowsText(const uint8_t* counted, char* out);
// C text in the Windows set as a counted string in the engine set, cut at `capacity`
// characters; a zero byte follows the characters. REQUIRES: room for capacity + 2 bytes.
void WindowsTextToCounted(const char* text, uint8_t* counted, int32_t capacity);
