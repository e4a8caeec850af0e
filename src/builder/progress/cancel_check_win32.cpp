// The Escape key as the Windows program sees it: held down at this moment, or the first
// key press waiting in the thread's queue (for any window). Once a cancel is seen, keyboard
// messages are taken out of the queue up to and including that Escape, so that the key is
// not acted on a second time by the wizard. Nothing is dispatched.
#include <windows.h>

#include "builder/progress/cancel_check.h"

namespace {

bool FirstKeyDownIsEscape() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
    return false;
  }
  return message.wParam == VK_ESCAPE;
}

void DropKeysThroughEscape() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      return;
    }
  }
}

}  // namespace

void ArmCancelCheck() {}
void DisarmCancelCheck() {}

bool PlatformCancelRequested() {
  const bool heldDown = (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
  if (!heldDown && !FirstKeyDownIsEscape()) {
    return false;
  }
  DropKeysThroughEscape();
  return true;
}
