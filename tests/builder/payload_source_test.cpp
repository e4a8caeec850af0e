#include "builder/runtime/payload_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "builder/runtime/payload_table.h"
#include "builder/runtime/runtime_stamp.h"

namespace {

const RuntimeStampValues kNoValues{};

// The program's own payloads: resources in the Windows build, linked arrays natively.
TEST(PayloadSource, FindsTheThirtyOneLinkedPayloads) {
  PayloadBytes payload;
  if (!FindPayloadBytes(1, &payload)) {
    GTEST_SKIP() << "this build links no payloads";
  }
  for (int16_t n = 1; n <= kPayloadCount; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(FindPayloadBytes(n, &payload));
    ASSERT_NE(payload.bytes, nullptr);
    ASSERT_GT(payload.size, 0u);
    if (n <= 3) {
      EXPECT_EQ(std::memcmp(payload.bytes, "MZ", 2), 0);  // executable and libraries
    } else {
      EXPECT_EQ(std::memcmp(payload.bytes, "Stand-in ", 9), 0);
    }
  }
  EXPECT_FALSE(FindPayloadBytes(0, &payload));
  EXPECT_FALSE(FindPayloadBytes(32, &payload));
  EXPECT_EQ(payload.size, 0u);
}

// The stand-in executable and libraries must carry every placeholder once, whole: one that
// the compiler dropped or merged would leave the runtime unstamped without any failure.
TEST(PayloadSource, TheStandInModulesCarryEachMarkerOnce) {
  PayloadBytes payload;
  if (!FindPayloadBytes(1, &payload)) {
    GTEST_SKIP() << "this build links no payloads";
  }
  RuntimeStamps stamps;
  BuildRuntimeStamps(&kNoValues, &stamps);
  for (int16_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(FindPayloadBytes(n, &payload));
    const uint8_t* end = payload.bytes + payload.size;
    for (int index = 0; index < kRuntimeMarkerCount; ++index) {
      SCOPED_TRACE(testing::Message() << "resource " << n << ", marker " << index);
      const MarkerStamp& stamp = stamps.marker[index];
      const uint8_t* found = FindMarker(payload.bytes, end, &stamp.search);
      ASSERT_NE(found, nullptr);
      EXPECT_LE(found + stamp.slotLength, end);
      EXPECT_EQ(FindMarker(found + 1, end, &stamp.search), nullptr);
    }
  }
}

}  // namespace
