// The native comparison's own order, which stands in for the platform's locale order.
#include <gtest/gtest.h>

#include <cstring>

#include "fslayer/compare_text.h"

namespace {

int Compare(const char* a, const char* b, bool caseSensitive) {
  return OSCompareText(a, b, static_cast<int32_t>(std::strlen(a)),
                       static_cast<int32_t>(std::strlen(b)), false, caseSensitive);
}

}  // namespace

TEST(NativeCompareText, FoldsCaseFirstThenPutsLowerBeforeUpper) {
  EXPECT_LT(Compare("report", "Report", true), 0);
  EXPECT_GT(Compare("REPORT", "Report", true), 0);
  // A difference of letters outweighs an earlier difference of case.
  EXPECT_LT(Compare("Ra", "rb", true), 0);
  EXPECT_LT(Compare("rb", "Rc", true), 0);
  EXPECT_EQ(Compare("Ra", "rA", false), 0);
}

TEST(NativeCompareText, FoldsTheLettersOfCodePage1252) {
  // Engine bytes of S caron (0xB2 <-> Windows 0x8A) and s caron (0xBA <-> 0x9A), and of
  // Y diaeresis (engine 0xD9 <-> Windows 0x9F) and y diaeresis (engine 0xD8 <-> 0xFF).
  const uint8_t capitals[] = {2, 0xB2, 0xD9};
  const uint8_t smalls[] = {2, 0xBA, 0xD8};
  EXPECT_EQ(OSEqualStrNoCase(capitals, smalls), 1);
  // The multiplication sign (engine 0xFA, Windows 0xD7) and the division sign (engine 0xD6,
  // Windows 0xF7) sit where a capital and its small letter would, but are no case pair.
  EXPECT_NE(Compare("\xFA", "\xD6", false), 0);
}
