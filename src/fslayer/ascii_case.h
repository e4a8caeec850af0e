// Case folding of the ASCII letters only, for names Windows itself compares without case
// whatever the code page: the reserved device names (CON, LPT1, ...) and file extensions.
// Apart from compare_text.h because it is not that comparison: no locale, no character set
// conversion, and the letters of the upper half (é, Ä) stay as they are.
#pragma once

// 'a'..'z' as 'A'..'Z'; every other byte unchanged.
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
