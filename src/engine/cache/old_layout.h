// The old 512-byte block layout. Block n lies at file offset (n - 1) * 512: a 10-byte header
// (level, prev, next, first, used: each int16, big-endian) and 502 data bytes whose index
// separators carry 2-byte child numbers. Blocks are converted to the current form as they
// are read: prev and next are widened, and every separator's "02 hi lo" value becomes
// "04 00 00 hi lo", so 00 02 00 05 turns into 00 04 00 00 00 05.
#pragma once

#include <cstdint>

// Converts one 512-byte old block into the current slot: the 14-byte header (big-endian, as
// on disk) and the data area. A header that cannot be right (used above 502, used below
// first, a negative level) gives a leaf holding the 502 bytes unchanged. Entries that run
// past the used bytes end the conversion where the last whole entry ended.
void ConvertOldBlock(const uint8_t old[512], uint8_t slot[1024]);
