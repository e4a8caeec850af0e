// The Windows program's build dialogs. The dialog procedures only dispatch to named
// handlers; the build itself drives the status text and the bar. The console program chose
// lines on standard error at start-up (build_progress_lines.h): then every call that would
// show, wait or post something writes its line or does nothing; the others act on the
// dialog's handle, which stays null.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <initializer_list>

#include "builder/driver/build_clock.h"
#include "builder/progress/build_progress.h"
#include "builder/progress/build_progress_lines.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/shell_state.h"

namespace {

// Exists only while a build runs: OpenProgressDialog sets it, CloseProgressDialog forgets it.
HWND& ProgressDialog() {
  static HWND dialog = nullptr;
  return dialog;
}

HINSTANCE ProgramInstance() {
  return Shell().instance != nullptr ? static_cast<HINSTANCE>(Shell().instance)
                                     : GetModuleHandleA(nullptr);
}

// Without its animation the dialog closes up: the text and the bar move up by the
// animation's height and the dialog is shortened by that height less 20 pixels.
void CloseUpWithoutAnimation(HWND dialog, HWND animation) {
  RECT area;
  GetWindowRect(animation, &area);
  const int height = area.bottom - area.top;
  ShowWindow(animation, SW_HIDE);
  for (int control : {IDC_PAGE_TITLE, IDC_PROGRESS_BAR}) {
    HWND item = GetDlgItem(dialog, control);
    RECT place;
    GetWindowRect(item, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(item, nullptr, place.left, place.top - height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT frame;
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left,
               frame.bottom - frame.top - (height - 20),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnProgressInit(HWND dialog) {
  HWND animation = GetDlgItem(dialog, IDC_PROGRESS_ANIMATION);
  if (SendMessageA(animation, ACM_OPENA, reinterpret_cast<WPARAM>(ProgramInstance()),
                   reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_PROGRESS_ANIMATION))) != 0) {
    SendMessageA(animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  } else {
    CloseUpWithoutAnimation(dialog, animation);
  }
  SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnProgressInit(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        PostQuitMessage(1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The folder as the dialog shows it: at most 97 characters, then "...".
void ElideFolderText(const char* text, char* out, size_t capacity) {
  out[0] = 0;
  if (text == nullptr || capacity < 4) {
    return;
  }
  const size_t limit = capacity - 3;
  size_t length = 0;
  while (text[length] != 0 && length < limit) {
    out[length] = text[length];
    ++length;
  }
  out[length] = 0;
  if (length == limit) {
    std::memcpy(out + length, "...", 4);
  }
}

INT_PTR CALLBACK CreatedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      char shown[104];
      ElideFolderText(reinterpret_cast<const char*>(lParam), shown, 100);
      SetDlgItemTextA(dialog, IDC_EDIT_1, shown);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void OpenProgressDialog() {
  if (ProgressShownAsLines()) {
    WriteProgressOpenedLine();
    return;
  }
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  HWND dialog = CreateDialogParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_PROGRESS), nullptr,
                                   ProgressProc, 0);
  ProgressDialog() = dialog;
  if (dialog != nullptr) {
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
  }
}

void CloseProgressDialog() {
  if (ProgressDialog() != nullptr) {
    DestroyWindow(ProgressDialog());
  }
  ProgressDialog() = nullptr;
}

void* ProgressDialogWindow() {
  return ProgressDialog();
}

void HideProgressDialog() {
  if (ProgressDialog() != nullptr) {
    ShowWindow(ProgressDialog(), SW_HIDE);
  }
}

void StopProgressAnimation() {
  if (ProgressDialog() == nullptr) {
    return;
  }
  HWND animation = GetDlgItem(ProgressDialog(), IDC_PROGRESS_ANIMATION);
  SendMessageA(animation, ACM_STOP, 0, 0);
  SendMessageA(animation, ACM_OPENA, 0, 0);  // no clip: closes the one open
}

void ShowProgressStatus(int32_t number) {
  if (ProgressShownAsLines()) {
    WriteProgressStatusLine(number);
    return;
  }
  if (ProgressDialog() == nullptr) {
    return;
  }
  char text[256];
  LoadResourceString(number, text, sizeof text);
  SetDlgItemTextA(ProgressDialog(), IDC_PAGE_TITLE, text);
  // The build pumps no messages, so the new text is painted now.
  UpdateWindow(GetDlgItem(ProgressDialog(), IDC_PAGE_TITLE));
}

void ShowProgressPosition(int16_t kind, int32_t step, int32_t position, const char* name) {
  if (ProgressShownAsLines()) {
    WriteProgressPositionLine(kind, step, position, name);
    return;
  }
  if (ProgressDialog() != nullptr) {
    SendDlgItemMessageA(ProgressDialog(), IDC_PROGRESS_BAR, PBM_SETPOS,
                        static_cast<WPARAM>(position), 0);
    UpdateWindow(GetDlgItem(ProgressDialog(), IDC_PROGRESS_BAR));
  }
}

void ShowSolutionCreated(const char* folder) {
  if (ProgressShownAsLines()) {
    WriteSolutionCreatedLine(folder);
    return;
  }
  DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_SOLUTION_CREATED), nullptr, CreatedProc,
                  reinterpret_cast<LPARAM>(folder));
}

// The dialog is on screen: it stays for the whole wait, the animation playing by itself.
void WaitForProgressDisplay(uint32_t start, uint32_t milliseconds) {
  if (ProgressShownAsLines()) {
    return;
  }
  WaitUntil(start, milliseconds);
}

void ShowWaitCursor() {
  if (ProgressShownAsLines()) {
    return;
  }
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
}

void PostBuildQuit() {
  if (ProgressShownAsLines()) {
    return;  // no message loop to end
  }
  PostQuitMessage(1);
}
