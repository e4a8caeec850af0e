// What a reference's values say as text: the name part's counted string, the file name at the
// end of a path, the part of a path a new name keeps. The rewrite reads them from the value's
// block, the dry run's plan from a copy of it; both go through these, so the plan tells what
// the rewrite does.
#pragma once

#include <cstdint>

// The name part held in the `length` bytes at `value`: a counted string, cut to what the value
// holds. Empty when there are no bytes (`value` null or `length` 0).
void NamePartOf(const uint8_t* value, int32_t length, uint8_t* name);
// The text after the last ":" of the `length` bytes at `path`, cut to 255 bytes, as a missing
// name part is rebuilt. False, and `name` untouched, when the path has no ":".
[[nodiscard]] bool NameAfterLastColon(const uint8_t* path, int32_t length, uint8_t* name);
// How many leading bytes of the path a new file name keeps: up to and including its last ":";
// none when it has no ":", so the new name replaces it whole.
[[nodiscard]] int32_t KeptPathLength(const uint8_t* path, int32_t length);
