// Ctrl+C and Ctrl+Break of the console program: each is one cancel for the build's next
// check, and is remembered for the exit status; the other console events are not taken.
#include <windows.h>

#include <gtest/gtest.h>

#include "builder/build_driver.h"
#include "builder/cancel_check.h"
#include "shell/console_cancel.h"

TEST(ConsoleCancel, CtrlCAndCtrlBreakAreOneCancelEachAndOtherEventsAreLeft) {
  ArmConsoleCancel();
  EXPECT_FALSE(CancelRequested());
  EXPECT_FALSE(ConsoleCancelPressed());
  for (DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    EXPECT_FALSE(RecordConsoleControl(event)) << event;
  }
  EXPECT_FALSE(CancelRequested());
  EXPECT_FALSE(ConsoleCancelPressed());
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    EXPECT_TRUE(RecordConsoleControl(event)) << event;
    EXPECT_TRUE(CancelRequested()) << event;
    EXPECT_FALSE(CancelRequested()) << "answered once";
  }
  EXPECT_TRUE(ConsoleCancelPressed());
  SetCancelSource(nullptr);
}
