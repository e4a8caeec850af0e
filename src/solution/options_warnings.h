// The options file's warnings: lines the reader passes over or reads otherwise than they
// were probably meant (an unknown key, a line without "=", a value its key cannot take).
// They change nothing the reader does; each goes to the services' warning sink as
//   FILE: line N: what was seen (and what it was read as, or the nearest known key)
#pragma once

#include <cstdint>

#include "solution/options_lines.h"

// Every key the file may hold, "Version" (written first, read by nobody) among them.
inline constexpr const char* kOptionsKeys[] = {
    "Version",     "Primary File",       "Renamed File",  "Secondary File",    "Solution Name",
    "Binding Key", "Kiosk Mode",         "Remove Access", "AddQBExtension",    "Custom About",
    "Custom Help", "Rename Script Menu", "Extension",     "Solution Location", "Auto"};

// The known key nearest to `text` (without regard to case), or null when none is near
// enough to be what was meant.
const char* NearestOptionsKey(const char* text, int32_t length);

// Each returns true when it warned.
[[nodiscard]] bool WarnUnknownKey(const char* path, const OptionsLine& line);
[[nodiscard]] bool WarnLineWithoutEquals(const char* path, const OptionsLine& line);
// "Kiosk Mode", "Remove Access", "Auto": a value that is not wholly a number.
[[nodiscard]] bool WarnFlagValue(const char* path, const OptionsLine& line, bool readAsOn);
// "AddQBExtension": a value other than "Add", "Remove" or nothing.
[[nodiscard]] bool WarnExtensionModeValue(const char* path, const OptionsLine& line);
// A value that holds a NUL character, which ends it: the characters after it are lost.
[[nodiscard]] bool WarnValueWithNul(const char* path, const OptionsLine& line);
// "Custom About", "Custom Help": the script was not found in the primary file (named by
// `primaryName`, null when the list holds no file yet), or the file could not be opened to
// look.
[[nodiscard]] bool WarnScriptNotFound(const char* path, const OptionsLine& line,
                                      const char* primaryName, bool primaryOpened);
