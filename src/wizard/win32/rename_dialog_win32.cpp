// The rename dialog (IDD_RENAME_FILE): a modal dialog whose procedure hands its messages to the
// rename logic.
#include <windows.h>

#include "resources/resource.h"
#include "wizard/rename_dialog.h"
#include "wizard/win32/dialog_port_win32.h"

namespace {

// Lives on ShowRenameDialog's stack. The dialog may keep a pointer to it because the modal call
// returns only after the dialog has ended.
struct RenameRequest {
  const char* currentName;
  const char* renamedName;
  char* newName;
};

INT_PTR CALLBACK RenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogPort port(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<RenameRequest*>(lParam);
      // Only WM_INITDIALOG receives the request, so its address is kept with the window for the OK
      // command.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      OpenRenameDialog(port, request->currentName, request->renamedName);
      return TRUE;
    }
    case WM_COMMAND:
      // The notification code is not tested, so focus changes in the field run the update as well
      // as edits.
      if (LOWORD(wParam) == IDC_EDIT_1) {
        UpdateRenameDialog(port);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK) {
        auto* request = reinterpret_cast<RenameRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
        ConfirmRenameDialog(port, request->newName);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

bool ShowRenameDialog(HWND owner, const char* currentName, const char* renamedName,
                      char newName[kPathBufferSize]) {
  RenameRequest request = {currentName, renamedName, newName};
  newName[0] = 0;
  // A dialog that cannot be created returns 0 or -1, never IDOK, and so counts as a cancel.
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_RENAME_FILE), owner,
                         RenameDialogProc, reinterpret_cast<LPARAM>(&request)) == IDOK;
}
