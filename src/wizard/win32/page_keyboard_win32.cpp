#include "wizard/win32/page_keyboard_win32.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kOneLineKeysId = 1;

bool IsEnterOrEscapePress(const MSG* message) {
  return message != nullptr && message->message == WM_KEYDOWN &&
         (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE);
}

// A multi-line edit field answers that it wants every key, so the dialog manager hands it
// Enter and Escape, which such a field then drops inside a dialog. For those two presses the
// field says it does not want them; every other key stays with the field.
LRESULT CALLBACK OneLineKeysProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DefSubclassProc(field, message, wParam, lParam);
      if (IsEnterOrEscapePress(reinterpret_cast<const MSG*>(lParam))) {
        code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
      }
      return code;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(field, OneLineKeysProc, kOneLineKeysId);
      return DefSubclassProc(field, message, wParam, lParam);
    default:
      return DefSubclassProc(field, message, wParam, lParam);
  }
}

bool IsWrappingOneLineField(HWND window) {
  char kind[16] = {};
  GetClassNameA(window, kind, sizeof kind);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  return lstrcmpiA(kind, "Edit") == 0 && (style & ES_MULTILINE) != 0 &&
         (style & ES_WANTRETURN) == 0;
}

}  // namespace

void LeaveEnterAndEscapeToDialog(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWrappingOneLineField(child)) {
      SetWindowSubclass(child, OneLineKeysProc, kOneLineKeysId, 0);
    }
  }
}

void MoveFocusOffControl(HWND control) {
  HWND focus = GetFocus();
  if (control == nullptr || focus == nullptr || (focus != control && !IsChild(control, focus))) {
    return;
  }
  HWND dialog = GetAncestor(control, GA_ROOT);
  HWND next = GetNextDlgTabItem(dialog, control, FALSE);
  if (next != nullptr && next != control && !IsChild(control, next)) {
    // Through the dialog, so that a push button taking the focus also becomes the default.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  }
}
