#include "builder/build_clock.h"

#include "fslayer/tick_count.h"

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
  while (static_cast<uint32_t>(BuildTickCount() - start) < milliseconds) {
  }
}
