#include <windows.h>

#include "resources/resource.h"
#include "services/user_message.h"

namespace {

// A dialog that shows one text in its static control IDC_NOTICE_TEXT (the resource's own
// text is a placeholder) and gives the keyboard focus to its default button.
INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_NOTICE_TEXT, reinterpret_cast<const char*>(lParam));
      SetFocus(GetDlgItem(dialog, IDOK));
      return FALSE;  // the focus was set here
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int32_t ShowPlatformMessage(void* owner, const UserMessage& message) {
  HWND window = static_cast<HWND>(owner);
  if (message.dialog != 0) {
    return static_cast<int32_t>(
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(message.dialog), window,
                        TextDialogProc, reinterpret_cast<LPARAM>(message.text)));
  }
  const UINT icon = message.icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONWARNING;
  return MessageBoxA(window, message.text, message.caption, MB_OK | icon);
}
