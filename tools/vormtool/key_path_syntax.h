// How key paths and values are written on vormtool's command line.
//
// PATH: components separated by commas, each one of
//   a decimal number 0 to 255     one byte:             32       -> 20
//   a double-quoted text          its bytes, no escapes "NAME"   -> 4E 41 4D 45
//   x and hex digits (even count) those bytes           x0A01    -> 0A 01
// so 32,5,x0A,"NAME" is the path 0B 01 20 01 05 01 0A 04 4E 41 4D 45. A component has 1 to
// 63 bytes and the whole path at most 127.
// VALUE: a double-quoted text, x and hex digits, or x alone for the empty value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `path` receives the counted key path (path[0] is its length). False with a message.
bool ParseKeyPath(std::string_view text, std::vector<uint8_t>* path, std::string* error);
// `value` receives the value's bytes. False with a message.
bool ParseValue(std::string_view text, std::vector<uint8_t>* value, std::string* error);
// One component written so that ParseKeyPath reads it back: one byte as its decimal number,
// printable text without quotes as "text", anything else as x and hex digits.
std::string FormatComponent(const uint8_t* bytes, int count);
// Lowercase hex digits of the bytes, nothing between them.
std::string HexText(const uint8_t* bytes, size_t count);
