#include "wizard/win32/dialog_port_win32.h"

#include <commctrl.h>
#include <prsht.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "wizard/file_types.h"
#include "wizard/win32/page_keyboard_win32.h"
#include "wizard/win32/wizard_window.h"

// Number 0 gives the dialog itself, so GetText and SetText reach the caption the same way as a
// control's text.
HWND DialogPort::Control(int32_t control) const {
  return control == kWindowCaption ? dialog_ : GetDlgItem(dialog_, control);
}

// Callers treat whatever is not a combo box as a list box.
bool DialogPort::IsComboBox(int32_t control) const {
  char kind[32] = {};
  GetClassNameA(Control(control), kind, sizeof kind);
  return lstrcmpiA(kind, "ComboBox") == 0;
}

int32_t DialogPort::GetText(int32_t control, char* text, int32_t capacity) {
  // Emptied first so that a failed read still leaves a valid text; `capacity` must be at least 1.
  text[0] = 0;
  const int length = GetWindowTextA(Control(control), text, capacity);
  text[capacity - 1] = 0;
  return length > 0 ? static_cast<int32_t>(std::strlen(text)) : 0;
}

void DialogPort::SetText(int32_t control, const char* text) {
  SetWindowTextA(Control(control), text);
}

void DialogPort::LimitText(int32_t control, int32_t characters) {
  // The limit binds only what the user enters; SetText can still put in a longer text.
  SendMessageA(Control(control), EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

bool DialogPort::IsChecked(int32_t control) {
  return IsDlgButtonChecked(dialog_, control) == BST_CHECKED;
}

void DialogPort::SetChecked(int32_t control, bool checked) {
  // This raises no click notification, so the page logic has to update the controls that depend on
  // the box itself.
  CheckDlgButton(dialog_, control, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool DialogPort::IsEnabled(int32_t control) {
  return IsWindowEnabled(Control(control)) != 0;
}

void DialogPort::Enable(int32_t control, bool enabled) {
  if (!enabled) {
    // Comes before disabling: a window disabled while it has the focus keeps it, and the keyboard
    // then seems dead.
    MoveFocusOffControl(Control(control));
  }
  EnableWindow(Control(control), enabled ? TRUE : FALSE);
}

void DialogPort::Focus(int32_t control, bool selectAll) {
  HWND window = Control(control);
  SetFocus(window);
  if (selectAll) {
    SendMessageA(window, EM_SETSEL, 0, -1);
  }
}

void DialogPort::ClearLines(int32_t control) {
  SendMessageA(Control(control), IsComboBox(control) ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
}

void DialogPort::AddLine(int32_t control, const char* text) {
  SendMessageA(Control(control), IsComboBox(control) ? CB_ADDSTRING : LB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(text));
}

// Neither kind of list can change a line in place, so the line is deleted and the new one inserted
// at the same index, which also bypasses sorting. A selection on the old line is lost.
void DialogPort::ReplaceLine(int32_t control, int32_t index, const char* text) {
  const bool combo = IsComboBox(control);
  HWND window = Control(control);
  SendMessageA(window, combo ? CB_DELETESTRING : LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SendMessageA(window, combo ? CB_INSERTSTRING : LB_INSERTSTRING, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text));
}

int32_t DialogPort::LineCount(int32_t control) {
  const LRESULT count =
      SendMessageA(Control(control), IsComboBox(control) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  // The error answer is negative and counts as an empty list.
  return count > 0 ? static_cast<int32_t>(count) : 0;
}

int32_t DialogPort::GetLine(int32_t control, int32_t index, char* text, int32_t capacity) {
  text[0] = 0;
  const bool combo = IsComboBox(control);
  HWND window = Control(control);
  const LRESULT length =
      SendMessageA(window, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A bad index gives a negative length; the caller then gets empty text and 0.
  if (length < 0) {
    return 0;
  }
  // The list gives no way to read part of a line: a line longer than the caller's buffer
  // is read whole and cut.
  std::vector<char> line(static_cast<size_t>(length) + 1);
  SendMessageA(window, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(line.data()));
  line[static_cast<size_t>(length)] = 0;
  // Copies at most capacity - 1 characters and ends the text: a line of 300 read into 256 bytes
  // gives 255, a length that still fits a counted string.
  lstrcpynA(text, line.data(), capacity);
  return static_cast<int32_t>(std::strlen(text));
}

int32_t DialogPort::Selection(int32_t control) {
  const LRESULT item =
      SendMessageA(Control(control), IsComboBox(control) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  return item >= 0 ? static_cast<int32_t>(item) : -1;
}

void DialogPort::Select(int32_t control, int32_t index) {
  // An index of -1 clears the selection. No selection change is notified, so the page logic is not
  // entered again from here.
  SendMessageA(Control(control), IsComboBox(control) ? CB_SETCURSEL : LB_SETCURSEL,
               static_cast<WPARAM>(index), 0);
}

void DialogPort::SetRedraw(int32_t control, bool redraw) {
  HWND window = Control(control);
  SendMessageA(window, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  if (redraw) {
    // Changes made while redraw was off were not painted, and turning it on does not paint them.
    InvalidateRect(window, nullptr, TRUE);
  }
}

void DialogPort::SetTabStops(int32_t control, int32_t first, int32_t second) {
  INT stops[2] = {first, second};
  SendMessageA(Control(control), LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
}

void DialogPort::FitDropDownWidth(int32_t control) {
  HWND window = Control(control);
  HDC dc = GetDC(window);
  // A fresh device context has the system font; measuring needs the font the list draws with.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  // Items beyond 255 characters are measured by their first 255.
  char item[256];
  for (int32_t i = 0; i < LineCount(control); ++i) {
    const int32_t length = GetLine(control, i, item, sizeof item);
    SIZE size = {};
    GetTextExtentPoint32A(dc, item, length, &size);
    widest = size.cx > widest ? size.cx : widest;
  }
  // The control's font must be out of the context before the context is released.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // Room for the list's frame and its scroll bar.
  widest += 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
  RECT box = {};
  GetWindowRect(window, &box);
  // The list is only ever widened: with 250 pixels of text, edges of 2 and a scroll bar of 17, 271
  // is set for a box 200 wide, and nothing for one 300 wide.
  if (widest > box.right - box.left) {
    SendMessageA(window, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
  }
}

// The leading `::` reaches the free function, which the method's own name would hide.
void DialogPort::CreatePageFonts() {
  ::CreatePageFonts(dialog_);
}

void DialogPort::UseTitleFont(int32_t control) {
  // The control does not take ownership of the font, which must outlive its use here.
  SendMessageA(Control(control), WM_SETFONT, reinterpret_cast<WPARAM>(TitleFont()), TRUE);
}

void DialogPort::UseLabelFont(int32_t control) {
  SendMessageA(Control(control), WM_SETFONT, reinterpret_cast<WPARAM>(LabelFont()), TRUE);
}

void DialogPort::SetWizardButtons(WizardButtons state) {
  DWORD flags = 0;
  switch (state) {
    case WizardButtons::kNextOnly:
      flags = PSWIZB_NEXT;
      break;
    case WizardButtons::kBackOnly:
      flags = PSWIZB_BACK;
      break;
    case WizardButtons::kBackNext:
      flags = PSWIZB_BACK | PSWIZB_NEXT;
      break;
    case WizardButtons::kBackFinish:
      flags = PSWIZB_BACK | PSWIZB_FINISH;
      break;
    case WizardButtons::kBackDisabledFinish:
      flags = PSWIZB_BACK | PSWIZB_DISABLEDFINISH;
      break;
  }
  // The message is posted, not sent, so the buttons change only when the message loop reaches it.
  PropSheet_SetWizButtons(GetParent(dialog_), flags);
}

void DialogPort::SelectPage(int32_t page) {
  // The sheet notifies the page being left and the one being entered before this returns, so page
  // logic can run inside the call.
  PropSheet_SetCurSelByID(GetParent(dialog_), page);
}

void DialogPort::ShowWizard() {
  ShowWindow(GetParent(dialog_), SW_SHOW);
}

void DialogPort::HideWizard() {
  ShowWindow(GetParent(dialog_), SW_HIDE);
}

// The page procedure answers PSN_WIZFINISH by writing the page's answer as the dialog
// result after this, so the value set here never reaches the property sheet (and nothing
// reads the result of WM_DROPFILES, the other message a build can start from).
void DialogPort::RefuseFinish() {
  SetWindowLongPtrA(dialog_, DWLP_MSGRESULT, 1);
}

void DialogPort::AcceptDroppedFiles(bool accept) {
  // Accepted drops reach the dialog as WM_DROPFILES.
  DragAcceptFiles(dialog_, accept ? TRUE : FALSE);
}

bool DialogPort::AskOpenFile(char path[kPathBufferSize]) {
  return ShowOpenFileDialog(dialog_, path);
}

bool DialogPort::AskNewName(const char* currentName, const char* renamedName,
                            char newName[kPathBufferSize]) {
  return ShowRenameDialog(dialog_, currentName, renamedName, newName);
}

bool DialogPort::AskFolder(char path[kPathBufferSize]) {
  return ShowFolderBrowser(dialog_, path);
}

FileTypeAnswer DialogPort::LookUpFileType(const char* extension, char* type, int32_t capacity) {
  return LookUpPlatformFileType(extension, type, capacity);
}
