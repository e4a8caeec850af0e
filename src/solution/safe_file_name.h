// Names that come from outside (an options file, the wizard's fields) become names of files
// or folders inside the chosen location. A safe name cannot leave that location or name a
// device: it holds no path separator, drive colon or other character a file name cannot
// hold, is not made of dots and blanks only (".." would climb), and is not a reserved
// device name. It is also a name a listing shows as it is: no control character (an escape
// sequence in a name would act on the terminal that lists it) and no dot at its start
// (hidden from listings natively).
#pragma once

#include <cstddef>

// In place, Windows character set, NUL-terminated. Each character a name cannot hold (double
// quote * / : < > ? \ | and the control characters 1 to 31 and 127) becomes "_"; a name of
// dots and blanks only becomes "_"; then each dot at its start becomes "_" (so "../escaped"
// gives "___escaped"), as the forbidden characters do: a name keeps its length, and names
// that differ in such characters only stay told apart by the check of names in the folder.
// A reserved device name (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, with or without an
// extension, in any case) gets a leading "_" (its last character is given up when `capacity`
// is full). An empty name stays empty: it means "none" to every caller.
void MakeSafeFileName(char* text, size_t capacity);

// For a name that ends a file's name: each dot or blank at its end becomes "_". Windows
// drops them when it makes a file, so "Sales." would become "Sales" there while the
// solution's references and the runtime name "Sales.". (The solution name is followed by
// " Folder" and ".EXE", so it keeps its end.)
void MakeSafeNameEnd(char* text);

// For the extension, which ends every file's name: the characters a name cannot hold and a
// dot or blank at its end become "_".
void MakeSafeExtension(char* text);

// True for a character that a file name cannot hold (the control characters among them).
[[nodiscard]] bool IsForbiddenNameChar(char c);
