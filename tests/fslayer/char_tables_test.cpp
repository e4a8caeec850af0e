/*
 * Checks the two 256-byte tables that turn Windows characters into engine characters and back, and
 * the functions that apply them to text. The tables must undo each other for every byte, or text
 * would not survive being stored and read again. Fixed samples then pin down single values, which
 * a mere permutation check would let pass.
 */
#include "fslayer/char_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// The bytes each set lacks a character for, paired in their fixed order.
constexpr std::array<std::array<uint8_t, 2>, 25> kPairs = {{
    {0x81, 0xB0}, {0x8A, 0xB2}, {0x8D, 0xB3}, {0x8E, 0xB7}, {0x8F, 0xB8},
    {0x90, 0xB9}, {0x9A, 0xBA}, {0x9D, 0xBD}, {0x9E, 0xC3}, {0xA4, 0xAD},
    {0xA6, 0xC5}, {0xAD, 0xC6}, {0xB2, 0xD7}, {0xB3, 0xDA}, {0xB9, 0xDE},
    {0xBC, 0xDF}, {0xBD, 0xF0}, {0xBE, 0xF5}, {0xD0, 0xF9}, {0xD7, 0xFA},
    {0xDD, 0xFB}, {0xDE, 0xFD}, {0xF0, 0xB6}, {0xFD, 0xFE}, {0xFE, 0xFF},
}};

}  // namespace

TEST(CharTables, AreInversePermutations) {
  bool seen[256] = {};
  for (int b = 0; b < 256; ++b) {
    // 256 inputs without a repeated result use every engine byte exactly once, so no two
    // characters fall together.
    EXPECT_FALSE(seen[kWindowsToEngine[b]]) << b;
    seen[kWindowsToEngine[b]] = true;
    EXPECT_EQ(kEngineToWindows[kWindowsToEngine[b]], b) << b;
    EXPECT_EQ(kWindowsToEngine[kEngineToWindows[b]], b) << b;
  }
}

TEST(CharTables, AsciiStaysAndSharedCharactersMapToTheirEngineBytes) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(kWindowsToEngine[b], b);
  }
  struct Case {
    uint8_t windows, engine;
  };
  // euro, ellipsis, e acute, copyright, E acute, u diaeresis, dagger, non-breaking space
  for (const Case& c : {Case{0x80, 0xDB}, Case{0x85, 0xC9}, Case{0xE9, 0x8E}, Case{0xA9, 0xA9},
                        Case{0xC9, 0x83}, Case{0xFC, 0x9F}, Case{0x86, 0xA0}, Case{0xA0, 0xCA}}) {
    EXPECT_EQ(kWindowsToEngine[c.windows], c.engine) << int{c.windows};
  }
}

TEST(CharTables, CharactersOneSetLacksArePairedInTheFixedOrder) {
  // The left byte is Windows, the right one engine, so a number may stand on both sides: engine AD
  // belongs to Windows A4, while Windows AD goes to engine C6.
  for (const auto& pair : kPairs) {
    EXPECT_EQ(kWindowsToEngine[pair[0]], pair[1]) << int{pair[0]};
    EXPECT_EQ(kEngineToWindows[pair[1]], pair[0]) << int{pair[1]};
  }
}

TEST(CharTables, ConversionsWorkOnRangesAndInPlace) {
  uint8_t all[256];
  for (int b = 0; b < 256; ++b) {
    all[b] = static_cast<uint8_t>(b);
  }
  uint8_t engine[256];
  OSToEngineChars(all, engine, 256);
  // The input holds every byte at its own index, so the output is the table itself.
  EXPECT_EQ(engine[0xE9], 0x8E);
  OSToWindowsChars(engine, engine, 256);  // the same place
  EXPECT_EQ(std::memcmp(engine, all, 256), 0);

  uint8_t text[] = {'A', 0xE9, 0x80};
  OSTranslateChars(text, 3, kToEngine, 0);
  EXPECT_EQ(text[1], 0x8E);
  EXPECT_EQ(text[2], 0xDB);
  OSTranslateChars(text, 3, 7, 0);  // any direction but 1 converts to Windows
  EXPECT_EQ(text[1], 0xE9);
  OSTranslateChars(text, 3, kToEngine, 1);  // skipped
  OSTranslateChars(text, 0, kToEngine, 0);
  OSTranslateChars(text, -5, kToEngine, 0);
  // None of the three calls above may act: a set last argument, a count of 0 and a negative count
  // each leave the text alone. If one had converted, E9 would now be 8E.
  EXPECT_EQ(text[1], 0xE9);
  EXPECT_EQ(text[0], 'A');
}
