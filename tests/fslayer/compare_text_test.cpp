/*
 * Checks text comparison on two kinds of input: counted strings in engine characters, and plain
 * bytes with explicit lengths. The functions answer in opposite senses: a comparison gives 0 for
 * equal text and a sign otherwise, while an equality question gives 1 for equal text and 0
 * otherwise.
 */
#include "fslayer/compare_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fslayer/counted_string.h"

namespace {

struct Counted {
  explicit Counted(const std::string& text) { OSSetStr(bytes, text.c_str()); }
  Str255 bytes;
};

// The first flag asks for an equality answer instead of a sign, the second makes case count; both
// are off here.
int CompareNoCase(const std::string& a, const std::string& b) {
  return OSCompareText(a.data(), b.data(), static_cast<int32_t>(a.size()),
                       static_cast<int32_t>(b.size()), false, false);
}

}  // namespace

TEST(CompareText, CaseCountsOnlyWhenAsked) {
  Counted report("Report"), upper("REPORT"), other("Repast");
  EXPECT_EQ(OSEqualStrNoCase(report.bytes, upper.bytes), 1);
  EXPECT_NE(OSCompareStr(report.bytes, upper.bytes), 0);
  EXPECT_EQ(OSEqualStrNoCase(report.bytes, other.bytes), 0);
  EXPECT_EQ(OSCompareStr(report.bytes, report.bytes), 0);
}

// Only the flip and the exact values -1 and 1 are required here, not which side comes first.
TEST(CompareText, GivesASignThatFlipsWithTheOperands) {
  for (const auto& [a, b] : {std::pair{"Apple", "Banana"}, std::pair{"abc", "abcd"},
                             std::pair{"Report", "REPORT"}, std::pair{"a", "B"}}) {
    const int ab = OSCompareBytes(a, b, static_cast<int32_t>(std::strlen(a)),
                                  static_cast<int32_t>(std::strlen(b)));
    const int ba = OSCompareBytes(b, a, static_cast<int32_t>(std::strlen(b)),
                                  static_cast<int32_t>(std::strlen(a)));
    EXPECT_NE(ab, 0) << a << " " << b;
    EXPECT_EQ(ab, -ba) << a << " " << b;
    EXPECT_TRUE(ab == -1 || ab == 1);
  }
  // Plain byte order would say the opposite, as a is 61 and B is 42 in hex.
  EXPECT_LT(CompareNoCase("apple", "BANANA"), 0);
  EXPECT_EQ(CompareNoCase("SALES.QB5", "Sales.qb5"), 0);
}

TEST(CompareText, EqualityFlagAnswersOneOrZero) {
  EXPECT_EQ(OSCompareText("abc", "ABC", 3, 3, true, false), 1);
  EXPECT_EQ(OSCompareText("abc", "ABC", 3, 3, true, true), 0);
  EXPECT_EQ(OSCompareText("abc", "abd", 3, 3, true, false), 0);
  // Two empty texts are equal.
  EXPECT_EQ(OSCompareText("", "", 0, 0, true, true), 1);
}

TEST(CompareText, TextEndsAtAnEmbeddedZero) {
  const char a[] = {'N', 'a', 'm', 'e', 0, 'x'};
  const char b[] = {'N', 'a', 'm', 'e', 0, 'y', 'z'};
  // The counts 6 and 7 reach past the zero, but the differing tails after it are not compared.
  EXPECT_EQ(OSCompareBytes(a, b, sizeof a, sizeof b), 0);
}

TEST(CompareText, CountsAbove255AreCut) {
  std::string a(300, 'k');
  std::string b = a;
  b[280] = 'z';  // beyond the 255 characters that count
  EXPECT_EQ(OSCompareBytes(a.data(), b.data(), 300, 300), 0);
  // Index 100 lies inside the first 255 characters, so the same change now makes a difference.
  b[100] = 'z';
  EXPECT_NE(OSCompareBytes(a.data(), b.data(), 300, 300), 0);
}

TEST(CompareText, ComparesEngineTextAsWindowsText) {
  // Engine 0x8E is e acute, 0x83 E acute: letters that differ only in case.
  const uint8_t lower[] = {4, 'c', 'a', 'f', 0x8E};
  const uint8_t upper[] = {4, 'C', 'A', 'F', 0x83};
  // Both strings are converted before they are compared: 8E becomes Windows E9 and 83 becomes C9,
  // a pair that differs only in case. Unconverted, the two bytes would be unrelated characters.
  EXPECT_EQ(OSEqualStrNoCase(lower, upper), 1);
  EXPECT_NE(OSCompareStr(lower, upper), 0);
  // Engine 0xDB is the euro sign, a symbol without case.
  const uint8_t euro[] = {1, 0xDB};
  const uint8_t e[] = {1, 'e'};
  EXPECT_EQ(OSEqualStrNoCase(euro, e), 0);
}
