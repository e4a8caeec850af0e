#include "builder/runtime/marker_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const uint8_t* NaiveFind(const uint8_t* start, const uint8_t* end, const uint8_t* marker,
                         int32_t length) {
  // Compares the remaining distance with the length, so a marker ending exactly at `end` is found
  // and a range shorter than the marker gives null without a read.
  for (const uint8_t* at = start; end - at >= length; ++at) {
    if (std::memcmp(at, marker, static_cast<size_t>(length)) == 0) {
      return at;
    }
  }
  return nullptr;
}

const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

TEST(MarkerSearch, ShiftsFollowTheLastOccurrenceOfEachByte) {
  MarkerSearch table;
  // A shift is the distance from a byte's last occurrence to the marker's end: A last stands at
  // index 3 of 5, so 4 - 3 = 1. A byte not in the marker gets the full length, 5.
  BuildMarkerSearch(Bytes("ABCAB"), 5, &table);
  EXPECT_EQ(table.shift['B'], 0);  // the last byte
  EXPECT_EQ(table.shift['A'], 1);
  EXPECT_EQ(table.shift['C'], 2);
  EXPECT_EQ(table.shift['Z'], 5);
}

TEST(MarkerSearch, FindsOccurrencesOnlyWhollyInsideTheRange) {
  const char* data = "xxQBRSRC.DLLyyQBRSRC.DL";
  const uint8_t* start = Bytes(data);
  const uint8_t* end = start + std::strlen(data);
  MarkerSearch table;
  // The first marker covers offsets 2 to 11, so a range ending at 12 just holds it and one ending
  // at 11 does not.
  BuildMarkerSearch(Bytes("QBRSRC.DLL"), 10, &table);
  EXPECT_EQ(FindMarker(start, end, &table), start + 2);
  EXPECT_EQ(FindMarker(start + 3, end, &table), nullptr);           // the second one is cut short
  EXPECT_EQ(FindMarker(start + 2, start + 12, &table), start + 2);  // exactly fits
  EXPECT_EQ(FindMarker(start + 2, start + 11, &table), nullptr);
  EXPECT_EQ(FindMarker(start, start, &table), nullptr);
}

TEST(MarkerSearch, AgreesWithANaiveSearchOnRandomData) {
  // The fixed seed gives the same data on every run, so a failing round can be repeated.
  std::mt19937 random(20261220);
  for (int round = 0; round < 2000; ++round) {
    // A small alphabet makes near-misses and overlapping occurrences common.
    const int alphabet = 2 + static_cast<int>(random() % 3);
    const int32_t length = 1 + static_cast<int32_t>(random() % 12);
    std::vector<uint8_t> marker(static_cast<size_t>(length));
    for (auto& byte : marker) {
      byte = static_cast<uint8_t>('a' + random() % alphabet);
    }
    // From 0 to 299 bytes, so some ranges are empty or shorter than the marker.
    std::vector<uint8_t> data(random() % 300);
    for (auto& byte : data) {
      byte = static_cast<uint8_t>('a' + random() % alphabet);
    }
    MarkerSearch table;
    BuildMarkerSearch(marker.data(), length, &table);
    const uint8_t* end = data.data() + data.size();
    // Walk all occurrences the way the writer does: from just after each one found.
    for (const uint8_t* from = data.data(); from <= end;) {
      const uint8_t* expected = NaiveFind(from, end, marker.data(), length);
      const uint8_t* found = FindMarker(from, end, &table);
      ASSERT_EQ(found, expected) << "round " << round;
      if (found == nullptr) {
        break;
      }
      // Steps one byte rather than a whole marker, so overlapping matches are compared too: "aa"
      // lies in "aaa" at 0 and at 1.
      from = found + 1;
    }
  }
}

}  // namespace
