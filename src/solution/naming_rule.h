// The naming rule: the name a solution file gets in the solution folder. Names are counted
// strings in the engine character set unless stated.
#pragma once

#include <cstdint>

// The name file `index` (now called `name`) gets: its renamed name when renaming is on and
// it has one, then the extension mode's change. `engineExtension` picks the engine form of
// the extension for the add mode (the builder passes it on), else the typed form.
void OutputFileName(const uint8_t* name, int32_t index, bool engineExtension, uint8_t* out);
// `name` with its short extension replaced by the solution's extension; an empty
// extension leaves the name without one.
void ReplaceExtension(const uint8_t* name, bool engineExtension, uint8_t* out);
// Removes an extension of up to three characters in place: the name is cut after the dot,
// or before it with `dropDot`, and a zero byte follows when there is room. A name without
// a dot among its last four characters is left alone. REQUIRES: 256 bytes of room.
void StripExtension(uint8_t* name, bool dropDot);
// Cuts a trailing ".qb5" (any case) off a NUL-terminated text of at least 5 characters.
void StripQB5Extension(char* text);
