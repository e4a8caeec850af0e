#include "builder/payload_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "builder/payload_table.h"

namespace {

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

}  // namespace
