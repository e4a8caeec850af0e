// The console program's control events, delivered to its handler as the system delivers
// them: Ctrl+C and Ctrl+Break are one cancel each for the build's next check, remembered for
// the exit status; closing the console, logging off and shutting down cancel too, and hold
// the system off (which ends the process when the handler returns) until the run has ended
// and its folder is gone, or the wait is up.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "builder/driver/build_driver.h"
#include "builder/progress/cancel_check.h"
#include "shell/headless/console_cancel.h"

namespace {

// Delivers an ending of the session on a thread of its own, as the system does: the build is
// told to cancel at its next check, and the delivery does not come back before the run has
// ended (`wouldEnd` says what would end too early if it did).
void ExpectCancelThatWaitsForTheRun(const std::function<void()>& deliver, const std::string& what,
                                    const char* wouldEnd) {
  std::atomic<bool> returned{false};
  std::thread system([&] {
    deliver();
    returned = true;
  });
  bool seen = false;
  for (int i = 0; i < 500 && !seen; ++i) {
    seen = CancelRequested();
    if (!seen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_TRUE(seen) << what;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(returned) << what << ": " << wouldEnd << " would end before the folder is removed";
  NoteConsoleRunEnded();
  system.join();
}

TEST(ConsoleCancel, CtrlCAndCtrlBreakAreOneCancelEach) {
  ArmConsoleCancel();
  EXPECT_FALSE(CancelRequested());
  EXPECT_FALSE(ConsoleCancelPressed());
  EXPECT_FALSE(RecordConsoleControl(7)) << "an event of no known kind is left to others";
  EXPECT_FALSE(CancelRequested());
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    EXPECT_TRUE(RecordConsoleControl(event)) << event;
    EXPECT_TRUE(CancelRequested()) << event;
    EXPECT_FALSE(CancelRequested()) << "answered once";
  }
  EXPECT_TRUE(ConsoleCancelPressed());
  SetCancelSource(nullptr);
}

// The handler, on the system's thread, returns only once the run has ended: the build saw
// the cancel at its next check and the program has removed the folder.
TEST(ConsoleCancel, AnEndingEventCancelsAndWaitsForTheRunToEnd) {
  for (DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    ArmConsoleCancel();
    bool handled = false;
    ExpectCancelThatWaitsForTheRun([&] { handled = RecordConsoleControl(event, 20000); },
                                   std::to_string(event), "the process");
    EXPECT_TRUE(handled) << event;
    EXPECT_TRUE(ConsoleCancelPressed()) << event;
  }
  SetCancelSource(nullptr);
}

// The hidden window of this process: console programs that run beside the tests (the
// e2e tests' runs of zuzararur-cli.exe) have one of the same class.
HWND SessionWindowOfThisProcess() {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, "ZuzararurConsoleSession", nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == GetCurrentProcessId()) {
      return window;
    }
  }
  return nullptr;
}

// In a program with windows the session's end comes as WM_ENDSESSION to a top-level window,
// not to the console handler: the program's hidden window answers it the same way.
TEST(ConsoleCancel, TheEndOfTheSessionReachesTheHiddenWindow) {
  ArmConsoleCancel();
  HWND window = nullptr;
  for (int i = 0; i < 500 && window == nullptr; ++i) {
    window = SessionWindowOfThisProcess();
    if (window == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE)
      << "the tool does not refuse the end of the session";
  EXPECT_FALSE(CancelRequested()) << "asking is no cancel yet";
  for (LPARAM kind : {LPARAM{ENDSESSION_LOGOFF}, LPARAM{0}}) {
    ArmConsoleCancel();
    ExpectCancelThatWaitsForTheRun([&] { SendMessageA(window, WM_ENDSESSION, TRUE, kind); },
                                   std::to_string(kind), "the session");
  }
  SetCancelSource(nullptr);
}

// A build that does not come to its next check in time does not keep the system waiting
// past what it gives.
TEST(ConsoleCancel, AnEndingEventWaitsNoLongerThanAllowed) {
  ArmConsoleCancel();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RecordConsoleControl(CTRL_CLOSE_EVENT, 200));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  EXPECT_LT(kEndingWait, 5000u) << "the system ends a console program five seconds after a close";
  SetCancelSource(nullptr);
}

}  // namespace
