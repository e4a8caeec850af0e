#include <windows.h>

#include "builder/cancel_check.h"
#include "shell/console_cancel.h"

namespace {

// The handler runs on a thread of its own that the system starts for the event.
volatile LONG pending = 0;
volatile LONG pressed = 0;

BOOL WINAPI OnConsoleControl(DWORD event) {
  return RecordConsoleControl(event) ? TRUE : FALSE;
}

// A key is answered once, like the Escape that the Windows program takes out of the queue.
bool TakePendingCancel() {
  return InterlockedExchange(&pending, 0) != 0;
}

}  // namespace

bool RecordConsoleControl(uint32_t event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return false;
  }
  InterlockedExchange(&pressed, 1);
  InterlockedExchange(&pending, 1);
  return true;
}

void ArmConsoleCancel() {
  SetCancelSource(TakePendingCancel);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool ConsoleCancelPressed() {
  return InterlockedCompareExchange(&pressed, 0, 0) != 0;
}
