#include <windows.h>

#include "builder/progress/cancel_check.h"
#include "shell/headless/console_cancel.h"

namespace {

// The handler runs on a thread of its own that the system starts for the event.
volatile LONG pending = 0;
volatile LONG pressed = 0;
// Set once the run is over; made at arming, so that it exists before any event can come.
HANDLE runEnded = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event) {
  return RecordConsoleControl(event) ? TRUE : FALSE;
}

// A key is answered once, like the Escape that the Windows program takes out of the queue.
bool TakePendingCancel() {
  return InterlockedExchange(&pending, 0) != 0;
}

bool IsEndingEvent(uint32_t event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// The hidden window that hears of the session's end in a program with windows, where the
// console handler does not.
LRESULT CALLBACK SessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) {
    return TRUE;  // the session may end; the build is cancelled once it does
  }
  if (message == WM_ENDSESSION) {
    if (wParam != FALSE) {
      // Both events are always taken (true); the window answers the same either way.
      (void)RecordConsoleControl((lParam & ENDSESSION_LOGOFF) != 0 ? CTRL_LOGOFF_EVENT
                                                                   : CTRL_SHUTDOWN_EVENT);
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI RunSessionWindow(LPVOID) {
  WNDCLASSA type = {};
  type.lpfnWndProc = SessionWindowProc;
  type.hInstance = GetModuleHandleA(nullptr);
  type.lpszClassName = "ZuzararurConsoleSession";
  if (RegisterClassA(&type) == 0) {
    return 0;
  }
  // A top-level window (never shown): message-only windows hear no session broadcasts.
  HWND window = CreateWindowExA(0, type.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                type.hInstance, nullptr);
  if (window == nullptr) {
    return 0;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    DispatchMessageA(&message);
  }
  return 0;
}

}  // namespace

bool RecordConsoleControl(uint32_t event, uint32_t wait) {
  const bool key = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (!key && !IsEndingEvent(event)) {
    return false;
  }
  InterlockedExchange(&pressed, 1);
  InterlockedExchange(&pending, 1);
  if (!key && runEnded != nullptr) {
    // The system ends the process when this returns: the build first sees the cancel at its
    // next check and removes its folder.
    WaitForSingleObject(runEnded, wait);
  }
  return true;
}

void ArmConsoleCancel() {
  InterlockedExchange(&pressed, 0);
  InterlockedExchange(&pending, 0);
  if (runEnded == nullptr) {
    runEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  } else {
    ResetEvent(runEnded);
  }
  SetCancelSource(TakePendingCancel);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  static bool windowStarted = false;
  if (!windowStarted) {
    windowStarted = true;
    HANDLE thread = CreateThread(nullptr, 0, RunSessionWindow, nullptr, 0, nullptr);
    if (thread != nullptr) {
      CloseHandle(thread);
    }
  }
}

bool ConsoleCancelPressed() {
  return InterlockedCompareExchange(&pressed, 0, 0) != 0;
}

void NoteConsoleRunEnded() {
  if (runEnded != nullptr) {
    SetEvent(runEnded);
  }
}
