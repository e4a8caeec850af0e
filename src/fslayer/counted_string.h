// Counted strings: byte 0 holds the length n (0..255), bytes 1..n the characters, which may
// be any byte including 0; no terminator unless stated. A buffer meant to receive any
// counted string is 256 bytes (Str255).
//
// REQUIRES (all operations): the result fits in 255 characters; callers ensure it.
#pragma once

#include <cstdint>

using Str255 = uint8_t[256];

// Copies the length byte and the characters. An empty source is copied as two bytes (the
// length 0 and the byte after it), so the destination must have room for both.
void OSCopyStr(const uint8_t* source, uint8_t* destination);
// destination = first + second. The destination may be `first`, never `second`.
void OSConcatStr(uint8_t* destination, const uint8_t* first, const uint8_t* second);
void OSConcatStr3(uint8_t* destination, const uint8_t* first, const uint8_t* second,
                  const uint8_t* third);
// Inserts `insert` in front of the character at `position` (from 1; length + 1 appends).
void OSInsertStr(const uint8_t* insert, uint8_t* target, int position);
// Signed decimal, no leading zeros.
void OSNumToString(int32_t number, uint8_t* destination);
// Decimal text read as the C library's strtol reads it; empty or no digits give 0.
void OSStringToNum(const uint8_t* source, int32_t* number);

// Conveniences for code and tests that build counted strings from C text. The result is
// cut at 255 characters.
void OSSetStr(uint8_t* destination, const char* text);
