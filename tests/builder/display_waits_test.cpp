// The build's minimum display times: the wait sleeps between its polls instead of spinning,
// and only the Windows program, whose progress is a dialog, keeps the waits at all.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "builder/driver/build_clock.h"
#include "builder/progress/build_progress.h"
#include "fslayer/tick_count.h"

namespace {

uint32_t fakeNow = 0;
int clockReads = 0;
uint32_t SteppingClock() {
  ++clockReads;
  fakeNow += 100;
  return fakeNow;
}

TEST(DisplayWaits, OnlyTheDialogKeepsThePhasesOnScreen) {
  SetBuildClock(SteppingClock);
  fakeNow = 5000;
  clockReads = 0;
  WaitForProgressDisplay(5000, 1000);
  SetBuildClock(nullptr);
#ifdef _WIN32
  EXPECT_EQ(clockReads, 10) << "the progress dialog stays up for the whole second";
#else
  EXPECT_EQ(clockReads, 0) << "the headless tool's progress lines need no time on screen";
#endif
}

#ifndef _WIN32
// std::clock is the process's processor time here (on Windows it is the wall clock).
TEST(DisplayWaits, AWaitSleepsBetweenItsPolls) {
  const auto begin = std::chrono::steady_clock::now();
  const std::clock_t processorBefore = std::clock();
  WaitUntil(TickCount(), 300);
  const double processor = static_cast<double>(std::clock() - processorBefore) / CLOCKS_PER_SEC;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_GE(elapsed, 0.299);
  EXPECT_LT(elapsed, 2.0);
  EXPECT_LT(processor, 0.1) << "a wait that spins takes the processor for the whole time";
}
#endif

}  // namespace
