// The program's only message loop: it runs for as long as the wizard has a current page.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "builder/progress/build_progress.h"
#include "services/shell_state.h"
#include "wizard/page_events.h"
#include "wizard/win32/wizard_window.h"
#include "wizard/wizard_state.h"

namespace {

// A held-down Escape repeats. Its first press was for what it cancelled or closed (a build,
// which takes that press from the queue itself, or a dialog over the wizard); the repeats
// that reach the wizard afterwards are not a new press and must not cancel it.
bool IsRepeatedEscape(const MSG& message) {
  constexpr LPARAM kWasDown = LPARAM{1} << 30;
  return message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
         (message.lParam & kWasDown) != 0;
}

}  // namespace

int RunWizard(int showCommand) {
  HWND wizard = static_cast<HWND>(CreateWizard(GetDesktopWindow()));
  if (wizard == nullptr) {
    return 0;
  }
  if (Shell().welcome == 0) {
    PropSheet_SetCurSelByID(wizard, kCustomizePage);
  }
  ShowWindow(wizard, showCommand);
  // A wizard that ends without a quit message (Cancel, or Finish whose quit message is still
  // queued) gives the code of a quit message that is waiting, else 0: a successful build from
  // Finish thus still ends with 1, and a cancelled wizard with 0.
  int exitCode = 0;
  bool quitSeen = false;
  MSG message;
  while (PropSheet_GetCurrentPageHwnd(wizard) != nullptr) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      exitCode = static_cast<int>(message.wParam);
      quitSeen = true;
      break;
    }
    if (got == -1) {
      break;
    }
    if (IsRepeatedEscape(message)) {
      continue;
    }
    if (PropSheet_IsDialogMessage(wizard, &message)) {
      continue;
    }
    HWND progress = static_cast<HWND>(ProgressDialogWindow());
    if (progress != nullptr && IsDialogMessageA(progress, &message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (!quitSeen && PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    exitCode = static_cast<int>(message.wParam);
  }
  DestroyWindow(wizard);
  return exitCode;
}

void DisposeWizard() {
  DeletePageFonts();
  DisposeScriptList();
}
