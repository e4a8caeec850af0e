// The Escape check of the Windows program on the thread's own queue: only a first key press
// that is Escape counts, and a cancel takes the keyboard messages out up to that Escape.
#include <windows.h>

#include <gtest/gtest.h>

#include "builder/progress/cancel_check.h"

namespace {

void PostKey(WPARAM key) {
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, key, 0);
}

void DropKeyboardMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
}

TEST(EscapeCheck, OnlyAFirstEscapeCountsAndIsTakenOnce) {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread gets its queue
  DropKeyboardMessages();
  PostKey('A');
  PostKey(VK_ESCAPE);
  EXPECT_FALSE(PlatformCancelRequested()) << "the first key press is not Escape";
  DropKeyboardMessages();

  PostKey(VK_ESCAPE);
  PostKey('B');
  EXPECT_TRUE(PlatformCancelRequested());
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(message.wParam, static_cast<WPARAM>('B')) << "keys after the Escape stay";
  EXPECT_FALSE(PlatformCancelRequested());
}

}  // namespace
