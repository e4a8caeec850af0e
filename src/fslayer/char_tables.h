// The two character sets of the tool. Text inside database files and in the name field of a
// file spec is in the engine character set (Mac OS Roman, euro sign at 0xDB); text that goes
// to or comes from the platform (paths, controls, text files) is in the Windows character set
// (code page 1252). Two fixed 256-byte tables convert between them; each is a permutation of
// 0..255 and the exact inverse of the other, so a conversion there and back keeps every byte.
#pragma once

#include <cstdint>

extern const uint8_t kWindowsToEngine[256];
extern const uint8_t kEngineToWindows[256];

// Plain byte ranges; source and destination may be the same place.
void OSToEngineChars(const void* source, void* destination, int32_t count);
void OSToWindowsChars(const void* source, void* destination, int32_t count);

enum : int16_t { kToEngine = 1 };  // any other direction converts engine -> Windows
// In place; nothing happens when count <= 0 or skip != 0.
void OSTranslateChars(void* bytes, int32_t count, int16_t direction, int16_t skip);
