// Names that come from outside (an options file, the wizard's fields) become names of files
// or folders inside the chosen location. A safe name cannot leave that location or name a
// device: it holds no path separator, drive colon or other character a file name cannot
// hold, is not made of dots and blanks only (".." would climb), and is not a reserved
// device name.
#pragma once

#include <cstddef>

// In place, Windows character set, NUL-terminated. The forbidden name characters (double
// quote * / : < > ? \ |) become "_"; a name of dots and blanks only becomes "_"; a reserved
// device name (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, with or without an extension, in
// any case) gets a leading "_" (its last character is given up when `capacity` is full). An
// empty name stays empty: it means "none" to every caller.
void MakeSafeFileName(char* text, size_t capacity);

// True for a character that a file name cannot hold.
[[nodiscard]] bool IsForbiddenNameChar(char c);
