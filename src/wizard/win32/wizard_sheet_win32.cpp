// The wizard window: a modeless property sheet in wizard mode over the seven page
// dialogs. The page procedure turns notifications and commands into page events and gives
// the page logic's answer back as the dialog result; beyond that it only leaves Enter and
// Escape in a page's wrapping field to the wizard, once, when the page is made.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <shellapi.h>

#include <vector>

#include "resources/resource.h"
#include "wizard/page_events.h"
#include "wizard/win32/dialog_port_win32.h"
#include "wizard/win32/page_keyboard_win32.h"
#include "wizard/win32/wizard_window.h"

void DrawWelcomePicture(HWND page, HDC dc);

namespace {

int32_t PageOf(HWND page) {
  return static_cast<int32_t>(GetWindowLongPtrA(page, DWLP_USER));
}

CommandKind KindOfCommand(HWND control, UINT code) {
  char kind[32] = {};
  if (control != nullptr) {
    GetClassNameA(control, kind, sizeof kind);
  }
  if (lstrcmpiA(kind, "Edit") == 0) {
    if (code == EN_CHANGE) {
      return CommandKind::kTextChanged;
    }
    return code == EN_KILLFOCUS ? CommandKind::kLostFocus : CommandKind::kOther;
  }
  if (lstrcmpiA(kind, "ListBox") == 0 || lstrcmpiA(kind, "ComboBox") == 0) {
    if (code == LBN_SELCHANGE) {  // the same number as CBN_SELCHANGE
      return CommandKind::kSelectionChanged;
    }
    return code == LBN_DBLCLK ? CommandKind::kDoubleClicked : CommandKind::kOther;
  }
  return code == BN_CLICKED ? CommandKind::kClicked : CommandKind::kOther;
}

int32_t SendPageEvent(HWND page, const PageEvent& event) {
  DialogPort port(page);
  return HandlePageEvent(PageOf(page), port, event);
}

INT_PTR Answer(HWND page, LONG_PTR result) {
  SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR OnNotify(HWND page, const NMHDR* header) {
  PageEvent event;
  switch (header->code) {
    case PSN_SETACTIVE:
      event.kind = PageEventKind::kActivated;
      SendPageEvent(page, event);
      return Answer(page, 0);
    case PSN_KILLACTIVE:
      event.kind = PageEventKind::kLeaving;
      return Answer(page, SendPageEvent(page, event) == kGoOn ? FALSE : TRUE);
    case PSN_WIZNEXT:
    case PSN_WIZBACK: {
      event.kind =
          header->code == PSN_WIZNEXT ? PageEventKind::kNextPressed : PageEventKind::kBackPressed;
      const int32_t answer = SendPageEvent(page, event);
      return Answer(page, answer == kStayOnPage ? -1 : answer);
    }
    case PSN_WIZFINISH:
      event.kind = PageEventKind::kFinishPressed;
      return Answer(page, SendPageEvent(page, event) == kGoOn ? FALSE : TRUE);
    default:
      return FALSE;
  }
}

void OnDropFiles(HWND page, HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::vector<char>> names;
  std::vector<const char*> paths;
  for (UINT i = 0; i < count; ++i) {
    std::vector<char> name(kPathBufferSize, 0);
    // A longer path is cut here; the database test then finds no such file.
    DragQueryFileA(drop, i, name.data(), kPathBufferSize);
    names.push_back(std::move(name));
  }
  for (const auto& name : names) {
    paths.push_back(name.data());
  }
  DragFinish(drop);
  PageEvent event;
  event.kind = PageEventKind::kFilesDropped;
  event.paths = paths.data();
  event.pathCount = static_cast<int32_t>(paths.size());
  SendPageEvent(page, event);
}

INT_PTR OnEraseBackground(HWND page, HDC dc) {
  RECT client = {};
  GetClientRect(page, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  DrawWelcomePicture(page, dc);
  return Answer(page, TRUE);
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* description = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
      SetWindowLongPtrA(page, DWLP_USER, description->lParam);
      LeaveEnterAndEscapeToDialog(page);
      PageEvent event;
      event.kind = PageEventKind::kCreated;
      SendPageEvent(page, event);
      return TRUE;
    }
    case WM_NOTIFY:
      return OnNotify(page, reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: {
      if (PageOf(page) == 0) {
        return FALSE;  // a command before the page knows its number
      }
      PageEvent event;
      event.kind = PageEventKind::kCommand;
      event.control = LOWORD(wParam);
      event.command = KindOfCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      SendPageEvent(page, event);
      return TRUE;
    }
    case WM_DROPFILES:
      OnDropFiles(page, reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_ERASEBKGND:
      if (PageOf(page) == kWelcomePage) {
        return OnEraseBackground(page, reinterpret_cast<HDC>(wParam));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The sheet's template loses its visible style before the window is made, so that the
// window stays hidden until the message loop shows it.
int CALLBACK SheetCallback(HWND, UINT message, LPARAM lParam) {
  if (message == PSCB_PRECREATE && lParam != 0) {
    auto* words = reinterpret_cast<WORD*>(lParam);
    // An extended template starts with the version 1 and the signature 0xFFFF, and keeps
    // its style after the help id.
    DWORD* style =
        words[1] == 0xFFFF ? reinterpret_cast<DWORD*>(words + 6) : reinterpret_cast<DWORD*>(words);
    *style &= ~static_cast<DWORD>(WS_VISIBLE);
  }
  return 0;
}

void CentreOnScreen(HWND window) {
  RECT box = {};
  GetWindowRect(window, &box);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - (box.right - box.left)) >> 1;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - (box.bottom - box.top)) >> 1;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void* CreateWizard(void* parent) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_ANIMATE_CLASS};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  static PROPSHEETPAGEA pages[kPageCount];
  for (int32_t i = 0; i < kPageCount; ++i) {
    pages[i] = PROPSHEETPAGEA{};
    pages[i].dwSize = sizeof pages[i];
    pages[i].dwFlags = PSP_DEFAULT;
    pages[i].hInstance = instance;
    pages[i].pszTemplate = MAKEINTRESOURCEA(kFirstPage + i);
    pages[i].pfnDlgProc = PageProc;
    pages[i].lParam = kFirstPage + i;
  }
  PROPSHEETHEADERA sheet = {};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = PSH_WIZARD | PSH_MODELESS | PSH_NOAPPLYNOW | PSH_PROPSHEETPAGE | PSH_USECALLBACK;
  sheet.hwndParent = static_cast<HWND>(parent);
  sheet.hInstance = instance;
  sheet.nPages = kPageCount;
  sheet.nStartPage = 0;
  sheet.ppsp = pages;
  sheet.pfnCallback = SheetCallback;
  HWND wizard = reinterpret_cast<HWND>(PropertySheetA(&sheet));
  if (wizard == nullptr || wizard == reinterpret_cast<HWND>(-1)) {
    return nullptr;
  }
  CentreOnScreen(wizard);
  return wizard;
}
