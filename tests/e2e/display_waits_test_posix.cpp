// The headless tool shows no dialog, so its builds keep none of the dialog's display waits
// (3 seconds before the opening check, a second for each phase). The opening check itself
// still runs (build_failures_test.cpp).
#include "build_test_env.h"

namespace {

int clockReads = 0;
uint32_t MillisecondPerReading() {
  static uint32_t now = 0;
  ++clockReads;
  return ++now;
}

TEST_F(BuildTest, TheHeadlessBuildKeepsNoDisplayWaits) {
  SetBuildClock(MillisecondPerReading);
  clockReads = 0;
  EXPECT_EQ(RunBuild("Binding Key=908172\r\nExtension=USR\r\n"), kFinishBuilt);
  // Waiting out 6 seconds would take at least 6000 readings of this clock.
  EXPECT_LT(clockReads, 100);
}

}  // namespace
