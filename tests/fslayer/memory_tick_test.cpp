/*
 * Exercises the movable memory blocks and the tick clock. A block is reached through a handle:
 * locking gives an address that holds until the matching unlock, and resizing is refused in
 * between. The clock test replaces the tick source with a function that reads a variable, then
 * puts the real source back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "fslayer/file_ops.h"
#include "fslayer/memory_blocks.h"
#include "fslayer/tick_count.h"

TEST(MemoryBlocks, AreZeroedAndStayZeroedWhenTheyGrow) {
  MemHandle block = MemAlloc(100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(MemSize(block), 100u);
  auto* bytes = static_cast<unsigned char*>(MemLock(block));
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(bytes[i], 0);
  }
  std::memset(bytes, 0xAB, 100);
  MemUnlock(block);

  // Bytes 0 to 99 must survive the growth and bytes 100 to 99999 must read as zero. The address is
  // fetched again afterwards because an unlocked block may move.
  ASSERT_TRUE(MemResize(block, 100000));
  bytes = static_cast<unsigned char*>(MemLock(block));
  EXPECT_EQ(bytes[99], 0xAB);
  for (int i = 100; i < 100000; ++i) {
    ASSERT_EQ(bytes[i], 0) << i;
  }
  MemUnlock(block);

  ASSERT_TRUE(MemResize(block, 10));
  EXPECT_EQ(MemSize(block), 10u);
  bytes = static_cast<unsigned char*>(MemLock(block));
  EXPECT_EQ(bytes[9], 0xAB);
  MemUnlock(block);
  MemFree(block);
  MemFree(nullptr);
}

TEST(MemoryBlocks, ALockedBlockIsNotMoved) {
  MemHandle block = MemAlloc(16);
  ASSERT_NE(block, nullptr);
  void* address = MemLock(block);
  EXPECT_FALSE(MemResize(block, 1 << 20));
  EXPECT_EQ(MemSize(block), 16u);
  EXPECT_EQ(MemLock(block), address);  // locks nest
  MemUnlock(block);
  MemUnlock(block);
  // Two locks were taken, so the resize is accepted after the second unlock.
  EXPECT_TRUE(MemResize(block, 1 << 20));
  MemFree(block);
}

TEST(MemoryBlocks, EmptyBlocksStillLockToAnAddress) {
  MemHandle block = MemAlloc(0);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(MemLock(block), nullptr);
  MemUnlock(block);
  EXPECT_TRUE(MemResize(block, 0));
  MemFree(block);
}

namespace {
uint32_t fakeNow = 0;
uint32_t FakeClock() {
  return fakeNow;
}
}  // namespace

TEST(TickCount, ASubstitutedClockDrivesTicksAndSeconds) {
  SetTickSource(FakeClock);
  fakeNow = 123456;
  EXPECT_EQ(TickCount(), 123456u);
  // Seconds are whole thousands of ticks, rounded down: 123456 gives 123 and 999 gives 0.
  EXPECT_EQ(OSSeconds(), 123u);
  fakeNow = 999;
  EXPECT_EQ(OSSeconds(), 0u);
  // Null brings back the real clock; without this, later tests would go on reading fakeNow.
  SetTickSource(nullptr);
  const uint32_t seconds = OSSeconds();
  const uint64_t ticks = TickCount64();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The bound lies below the 30 ms slept to leave room for a coarse clock.
  EXPECT_GE(TickCount64() - ticks, 25u);
  EXPECT_GE(OSSeconds(), seconds);
}
