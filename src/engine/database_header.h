// The 2048-byte header at the start of a database file. Its first 1024 bytes are a complete
// database of the old layout, so that old readers see a valid (tiny) file:
//   0    00 01 00 00 00 02 00 01 00 05   old block 1: index, no free list, highest 2, used 5
//   10   00 02 00 02 C0                  separator [] -> block 2, closer
//   474  37 characters of notice, beginning and ending with a blank
//   512  00 00 00 00 00 00 00 01 00 1D   old block 2: leaf, used 29
//   522  00 0E 00 "VORM2016AUG95" C1 02 48 07 "Pro 3.0" C0 C0
// Everything else is zero. The version entry (empty key, 14-byte value: 0 and a 13-character
// magic) is the first entry of block 2; its "VORM" sits at data positions 4..7 and the format
// digit at position 8: "3" for the current layout, "2" for the old one.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// The 13-character magics of the version entry: block 2 of a current-layout file, and the
// old layout (its files and the header's own database).
inline constexpr char kCurrentMagic[] = "VORM3016AUG95";
inline constexpr char kOldMagic[] = "VORM2016AUG95";
// Where the header's own database keeps its version entry: the data of its old block 2.
inline constexpr int kHeaderVersionEntryOffset = 522;

inline constexpr int kNoticeOffset = 474;
inline constexpr int kNoticeLength = 37;
extern const char kHeaderNotice[kNoticeLength + 1];

// Fills the 2048 bytes of a new file's header.
void BuildDatabaseHeader(uint8_t header[2048]);
// The format digit that blocks 1 and 2 of the file show (read through the cache in the
// file's layout), or 0 when they are not a valid header.
uint8_t CheckDatabaseHeader(OpenFileRecord* file);
