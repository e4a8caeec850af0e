/*
 * Checks strings that carry their length in the first byte: copying, joining, inserting, and
 * converting to and from 32-bit numbers. The inputs come from OSSetStr or from raw byte arrays,
 * and most results are turned into a std::string before they are compared. The length byte alone
 * marks the end of a string and caps it at 255 characters, so many cases sit at 0, at 255 or just
 * past it.
 */
#include "fslayer/counted_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Text(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

std::string Counted(const char* text) {
  Str255 s;
  OSSetStr(s, text);
  return std::string(reinterpret_cast<const char*>(s), s[0] + 1u);
}

}  // namespace

TEST(CountedString, CopyWritesLengthByteAndCharactersOnly) {
  // One byte more than the longest counted string takes (1 + 255), so the last byte reveals a
  // write past the end.
  uint8_t source[257];
  uint8_t destination[257];
  std::memset(source, 'x', sizeof source);
  std::memset(destination, 0xEE, sizeof destination);
  source[0] = 0;  // empty: the length byte and the byte after it travel
  OSCopyStr(source, destination);
  EXPECT_EQ(destination[0], 0);
  EXPECT_EQ(destination[1], 'x');
  EXPECT_EQ(destination[2], 0xEE);

  source[0] = 255;
  OSCopyStr(source, destination);
  EXPECT_EQ(std::memcmp(source, destination, 256), 0);
  EXPECT_EQ(destination[256], 0xEE);
}

TEST(CountedString, ConcatenatesIntoAFreshBufferOrOntoTheFirst) {
  Str255 a, b, c, out;
  OSSetStr(a, "Sales");
  OSSetStr(b, ".");
  OSSetStr(c, "qb5");
  OSConcatStr(out, a, b);
  EXPECT_EQ(Text(out), "Sales.");
  OSConcatStr3(out, a, b, c);
  EXPECT_EQ(Text(out), "Sales.qb5");
  // Destination and first operand are one buffer here, so the existing characters must survive
  // while the rest is appended.
  OSConcatStr(a, a, c);
  EXPECT_EQ(Text(a), "Salesqb5");
  OSConcatStr3(a, a, b, c);
  EXPECT_EQ(Text(a), "Salesqb5.qb5");
}

TEST(CountedString, ResultsThatWouldPassTheLimitStopAt255) {
  Str255 a, b;
  std::string long200(200, 'a');
  OSSetStr(a, long200.c_str());
  OSSetStr(b, long200.c_str());
  // 200 + 200 characters would need a length of 400, more than one byte can hold.
  OSConcatStr(a, a, b);
  EXPECT_EQ(a[0], 255);
  // The concatenation left a at 255, so it is refilled for the insertion to start from 200 again.
  OSSetStr(a, long200.c_str());
  OSInsertStr(b, a, 1);
  EXPECT_EQ(a[0], 255);
}

TEST(CountedString, InsertsInFrontOfAPositionCountedFromOne) {
  struct Case {
    const char* target;
    int position;
    const char* expected;
  };
  // A position one past the end, 4 for "abc", appends; for an empty target that position is 1.
  for (const Case& c : {Case{"abc", 2, "aXYbc"}, Case{"abc", 4, "abcXY"}, Case{"abc", 1, "XYabc"},
                        Case{"", 1, "XY"}}) {
    Str255 insert, target;
    OSSetStr(insert, "XY");
    OSSetStr(target, c.target);
    OSInsertStr(insert, target, c.position);
    EXPECT_EQ(Text(target), c.expected) << c.target << " at " << c.position;
  }
}

TEST(CountedString, NumbersToText) {
  struct Case {
    int32_t number;
    const char* text;
  };
  for (const Case& c : {Case{-7, "-7"}, Case{0, "0"}, Case{16000, "16000"},
                        Case{INT32_MAX, "2147483647"}, Case{INT32_MIN, "-2147483648"}}) {
    Str255 out;
    OSNumToString(c.number, out);
    EXPECT_EQ(Text(out), c.text);
  }
}

TEST(CountedString, TextToNumbersAsTheCLibraryReadsThem) {
  struct Case {
    const char* text;
    int32_t number;
  };
  for (const Case& c :
       {Case{"  -42abc", -42}, Case{"abc", 0}, Case{"", 0}, Case{"+17", 17}, Case{"\t\n 5 6", 5},
        Case{"-", 0}, Case{"--3", 0}, Case{"007", 7},
        // Beyond 32 bits the value saturates at the nearest limit.
        Case{"2147483648", INT32_MAX}, Case{"-2147483648", INT32_MIN},
        Case{"99999999999999999999999", INT32_MAX}, Case{"-99999999999999999999999", INT32_MIN}}) {
    Str255 source;
    OSSetStr(source, c.text);
    // No case expects 12345, so a result of 0 must have been written by the call.
    int32_t number = 12345;
    OSStringToNum(source, &number);
    EXPECT_EQ(number, c.number) << '"' << c.text << '"';
  }
}

TEST(CountedString, ReadingANumberStopsAtTheLengthNotAtATerminator) {
  const uint8_t source[] = {2, '1', '2', '3'};
  int32_t number = 0;
  OSStringToNum(source, &number);
  EXPECT_EQ(number, 12);
}

TEST(CountedString, SetStrCutsAt255) {
  std::string text(300, 'q');
  EXPECT_EQ(Counted(text.c_str()).size(), 256u);
}
