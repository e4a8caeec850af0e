#include "builder/driver/build_clock.h"

#include <chrono>
#include <thread>

#include "fslayer/tick_count.h"

namespace {

// Between two readings of the clock while a wait has time left, in milliseconds.
constexpr uint32_t kPollInterval = 4;

}  // namespace

uint32_t BuildTickCount() {
  const BuildClock clock = Build().clock;
  return clock != nullptr ? clock() : TickCount();
}

void SetBuildClock(BuildClock clock) {
  Build().clock = clock;
}

void WaitUntil(uint32_t start, uint32_t milliseconds) {
  // The difference is taken modulo 2^32, so a start just before the count wraps still waits
  // the full time.
  for (;;) {
    const uint32_t passed = static_cast<uint32_t>(BuildTickCount() - start);
    if (passed >= milliseconds) {
      return;
    }
    // A short sleep between polls keeps the wait off the processor; it never sleeps past
    // the time left by the clock's own reckoning, so the wait ends within a poll of its end.
    const uint32_t left = milliseconds - passed;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(left < kPollInterval ? left : kPollInterval));
  }
}
