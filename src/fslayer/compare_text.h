// The comparison used for file names, script names and the keys of the options file. Both
// texts are converted to the Windows character set and compared as text by the platform's
// locale-aware comparison (natively: a fixed comparison over code page 1252 that folds the
// case of its letters). As text, a comparison stops at the first 0 byte.
//
// Not thread-safe: the comparison works in two process-wide scratch buffers.
#pragma once

#include <cstdint>

// With `equality` off: the sign of the comparison (negative, 0, positive). With it on: 1
// when equal, else 0. `caseSensitive` on compares case-sensitively. Counts above 255 are cut.
int OSCompareText(const void* first, const void* second, int32_t firstCount, int32_t secondCount,
                  bool equality, bool caseSensitive);
// Counted strings, case-sensitive, sign.
int OSCompareStr(const uint8_t* first, const uint8_t* second);
// Byte ranges, case-sensitive, sign.
int OSCompareBytes(const void* first, const void* second, int32_t firstCount, int32_t secondCount);
// Counted strings, ignoring case: 1 when equal, else 0.
int OSEqualStrNoCase(const uint8_t* first, const uint8_t* second);
