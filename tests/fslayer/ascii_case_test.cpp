#include "fslayer/ascii_case.h"

#include <gtest/gtest.h>

// Every byte: the 26 small letters become capitals and nothing else moves, so neither the
// upper half of the code page (where a locale's toupper would turn 0xE9 into 0xC9) nor the
// bytes next to the letter ranges ('`', '{', '@', '[') are folded into a name they are not.
TEST(AsciiCase, FoldsOnlyTheSmallAsciiLetters) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : c;
    EXPECT_EQ(UpperAscii(c), expected) << "byte " << byte;
  }
}
