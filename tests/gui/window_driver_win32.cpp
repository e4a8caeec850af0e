/*
 * Works another process's windows from outside: starts the program, finds its top-level windows by
 * process id and caption, and acts on the wizard's current page through messages. Start must
 * succeed first, since the process id, the handles and the thread id it stores are what the
 * searches, waits and focus queries rest on. Messages that can be answered at once are sent and
 * waited for; those whose handler may run long or open a dialog are posted, and the caller then
 * waits for the effect. Failures go through Check, which counts them and hands the condition back,
 * so a case can go on or leave early.
 */
#include "window_driver_win32.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <vector>

#include "png_file.h"
#include "resources/resource.h"

namespace {

constexpr int kTitleControl = IDC_PAGE_TITLE;
// These buttons belong to the wizard's frame, not to a page, so they are looked up in Wizard().
// They are control ids, unlike the PSBTN_ codes that Press sends; ButtonEnabled maps one to the
// other.
constexpr int kBackButtonId = 0x3023;
constexpr int kNextButtonId = 0x3024;
constexpr int kFinishButtonId = 0x3025;
constexpr int kCancelButtonId = IDCANCEL;

// The question and the answer of one EnumWindows pass, handed to the callback by address.
// `caption` is borrowed and must outlive the search; `found` stays null until a window meets every
// condition.
struct WindowSearch {
  DWORD processId;
  const char* caption;
  bool prefix;
  int control;
  HWND exclude;
  HWND found;
};

// Returning FALSE ends the enumeration, so the first match wins. The caption is cut at 255
// characters, so a longer exact caption would not match.
BOOL CALLBACK ConsiderWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window) || window == search->exclude) {
    return TRUE;
  }
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  const std::string text = caption;
  const bool matches =
      search->prefix ? text.rfind(search->caption, 0) == 0 : text == search->caption;
  if (matches && (search->control == 0 || GetDlgItem(window, search->control) != nullptr)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Turns each byte that is not an ASCII letter or digit into a dash, keeping the length: "Step 2:
// Go" becomes "Step-2--Go". Different names can come out equal; the shot number keeps their files
// apart.
std::string Clean(std::string name) {
  for (char& c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      c = '-';
    }
  }
  return name;
}

}  // namespace

ToolDriver::ToolDriver(std::string caseName, std::string shotFolder)
    : case_(std::move(caseName)), shots_(std::move(shotFolder)) {}

ToolDriver::~ToolDriver() {
  // The handle is null until Start succeeds, so a driver that started nothing has nothing to end
  // or close.
  if (process_.hProcess != nullptr) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
}

bool ToolDriver::Start(const std::string& program, const std::string& arguments) {
  std::string line = "\"" + program + "\" " + arguments;
  // CreateProcessA takes the command line as a writable buffer, hence the copy with its own
  // terminator. The quotes keep a program path with blanks together as the first argument.
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (!CreateProcessA(program.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    return Check(false, "start " + program);
  }
  processId = process_.dwProcessId;
  return true;
}

int ToolDriver::WaitForExit(DWORD milliseconds) {
  if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) {
    Check(false, "the tool ends in time");
    TerminateProcess(process_.hProcess, 99);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<int>(code);
}

// A wait of zero only asks for the state. Before Start the null handle makes the wait fail, which
// reads as not running.
bool ToolDriver::Running() {
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

// Tests the condition before the clock, so it is tried at least once even with a limit of 0. A
// timeout is only returned, not counted as a failure; callers pass the result to Check where it
// matters.
bool ToolDriver::WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010
    // it gives 32.
    if (GetTickCount() - start > milliseconds) {
      return false;
    }
    Sleep(50);
  }
  return true;
}

HWND ToolDriver::Wizard() {
  // The handle is kept between calls and searched for again once its window is gone. That search
  // can take 20 seconds and end in null, also when it is reached through Page().
  if (wizard_ == nullptr || !IsWindow(wizard_)) {
    wizard_ = WaitForDialog("Quillbase Zuzararur Tool", kNextButtonId, 20000);
  }
  return wizard_;
}

// Asked anew on each call, because the current page changes as the wizard moves; a page handle
// should not be kept across a button press.
HWND ToolDriver::Page() {
  HWND wizard = Wizard();
  return wizard != nullptr
             ? reinterpret_cast<HWND>(SendMessageA(wizard, PSM_GETCURRENTPAGEHWND, 0, 0))
             : nullptr;
}

bool ToolDriver::WaitForPage(const char* title, DWORD milliseconds) {
  const bool shown = WaitUntil(
      [&] {
        HWND page = Page();
        return page != nullptr && IsWindowVisible(Wizard()) && Text(kTitleControl) == title;
      },
      milliseconds);
  if (!Check(shown, std::string("page \"") + title + "\" (now \"" + Text(kTitleControl) + "\")")) {
    return false;
  }
  Sleep(300);  // let the page paint before the screenshot
  Shot(Wizard(), title);
  return true;
}

HWND ToolDriver::WaitForDialog(const char* caption, int control, DWORD milliseconds, bool prefix,
                               HWND exclude) {
  WindowSearch search = {processId, caption, prefix, control, exclude, nullptr};
  WaitUntil(
      [&] {
        // Cleared before each pass so that a result can only come from this one. EnumWindows also
        // returns FALSE when the callback stops it, so success is judged by `found`.
        search.found = nullptr;
        EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      milliseconds);
  return search.found;
}

bool ToolDriver::AnswerCaution(const char* expected, DWORD milliseconds) {
  HWND box = WaitForDialog("Caution", 0, milliseconds);
  if (!Check(box != nullptr, std::string("a Caution box saying \"") + expected + "\"")) {
    return false;
  }
  char text[512] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  // A wrong text is counted, but the box is still answered, as an open modal box would hold up the
  // rest of the case. The return value tells only whether the box closed.
  Check(std::string(text).find(expected) != std::string::npos,
        std::string("Caution text \"") + text + "\" holds \"" + expected + "\"");
  Sleep(200);
  Shot(box, "caution");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
}

// BM_CLICK is sent, so this returns after the button's handler has run. A handler that opens a
// modal dialog would block the driver here until the dialog closed; use PostClick for those.
void ToolDriver::Click(int control) {
  SendMessageA(GetDlgItem(Page(), control), BM_CLICK, 0, 0);
}

// Posts the notification a clicked button gives its parent, without touching the button itself: a
// check box would not change its mark, and a disabled button's command would still arrive.
void ToolDriver::PostClick(int control) {
  HWND page = Page();
  PostMessageA(page, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, control)));
}

void ToolDriver::Type(int control, const char* text) {
  HWND field = GetDlgItem(Page(), control);
  if ((GetWindowLongA(field, GWL_STYLE) & ES_MULTILINE) == 0) {
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return;
  }
  // A multi-line field reports no change for a text set from outside, so the text is
  // typed over the selected old one key by key, as a user types it.
  SendMessageA(field, EM_SETSEL, 0, -1);
  // Removes the selected text first, so that an empty `text` leaves the field empty.
  SendMessageA(field, WM_CLEAR, 0, 0);
  for (const char* c = text; *c != 0; ++c) {
    // Without the cast a byte such as 0xE9 would be sign-extended to a huge key value where char
    // is signed.
    SendMessageA(field, WM_CHAR, static_cast<unsigned char>(*c), 1);
  }
}

std::string ToolDriver::Text(int control) {
  char text[1024] = {};
  HWND page = Page();
  if (page != nullptr) {
    // WM_GETTEXT is sent because GetWindowText cannot read a control in another process.
    SendMessageA(GetDlgItem(page, control), WM_GETTEXT, sizeof text,
                 reinterpret_cast<LPARAM>(text));
  }
  return text;
}

bool ToolDriver::Checked(int control) {
  return SendMessageA(GetDlgItem(Page(), control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool ToolDriver::Enabled(int control) {
  return IsWindowEnabled(GetDlgItem(Page(), control)) != 0;
}

void ToolDriver::ChooseLine(int control, int line) {
  HWND page = Page();
  HWND list = GetDlgItem(page, control);
  char kind[32] = {};
  GetClassNameA(list, kind, sizeof kind);
  // Combo boxes and list boxes use different messages and notification codes, so the class name
  // decides. Setting the selection by message raises no notification; the page is told by the
  // command that follows.
  const bool combo = lstrcmpiA(kind, "ComboBox") == 0;
  SendMessageA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(line), 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(control, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

void ToolDriver::DoubleClickLine(int control, int line) {
  HWND page = Page();
  HWND list = GetDlgItem(page, control);
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
  // Posted, as the handler may open a modal dialog; the selection before it is sent, so it is in
  // place when the handler runs.
  PostMessageA(page, WM_COMMAND, MAKEWPARAM(control, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
}

int ToolDriver::LineCount(int control) {
  return static_cast<int>(SendMessageA(GetDlgItem(Page(), control), LB_GETCOUNT, 0, 0));
}

std::string ToolDriver::Line(int control, int line) {
  // Read as wide text: that is the form in which a list's line crosses into another process.
  // Lines are read whole; this driver's lines stay far below the buffer's size.
  wchar_t wide[1024] = {};
  SendMessageW(GetDlgItem(Page(), control), LB_GETTEXT, static_cast<WPARAM>(line),
               reinterpret_cast<LPARAM>(wide));
  char text[1024] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  return text;
}

HWND ToolDriver::Focused() {
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof thread;
  // GetFocus would see only the driver's own thread, so the tool's first thread is asked instead.
  return GetGUIThreadInfo(process_.dwThreadId, &thread) ? thread.hwndFocus : nullptr;
}

void ToolDriver::PressKey(UINT key, bool heldDown) {
  HWND focus = Focused();
  if (!Check(focus != nullptr, "a control has the focus for the key")) {
    return;
  }
  // One repeat, the scan code, and bit 30 for a key that was down before this message.
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16 | 1;
  // For Tab, scan code 0x0F, the press carries 0x000F0001, a held repeat 0x400F0001 and the
  // release 0xC00F0001.
  const LPARAM wasDown = LPARAM{1} << 30;
  PostMessageA(focus, WM_KEYDOWN, key, heldDown ? scan | wasDown : scan);
  if (!heldDown) {
    PostMessageA(focus, WM_KEYUP, key, scan | wasDown | LPARAM{1} << 31);
  }
}

void ToolDriver::Press(int button) {
  // Posted: Finish runs the whole build inside its handler.
  PostMessageA(Wizard(), PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

bool ToolDriver::ButtonEnabled(int button) {
  int id = kCancelButtonId;
  switch (button) {
    case PSBTN_BACK:
      id = kBackButtonId;
      break;
    case PSBTN_NEXT:
      id = kNextButtonId;
      break;
    case PSBTN_FINISH:
      id = kFinishButtonId;
      break;
    default:
      break;
  }
  HWND control = GetDlgItem(Wizard(), id);
  // A hidden button counts as not enabled.
  return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
}

bool ToolDriver::ButtonIs(int button, bool enabled) {
  return WaitUntil([&] { return ButtonEnabled(button) == enabled; }, 3000);
}

bool ToolDriver::Check(bool condition, const std::string& what) {
  if (!condition) {
    ++failures;
    std::fprintf(stderr, "[%s] FAILED: %s\n", case_.c_str(), what.c_str());
  }
  return condition;
}

// The tool's window with its frame, read back from the display, as a PNG in the shot folder.
// The display holds only this case's windows (the fixture gives it an X server of its own),
// and a window that is not the foreground window may lie under another one of them, so
// such a shot fails rather than keep a picture of something else.
bool ToolDriver::Shot(HWND window, const std::string& what) {
  Sleep(250);  // the tool repaints what the last message changed
  const std::string shot = "the picture \"" + what + "\"";
  DWORD owner = 0;
  if (window != nullptr) {
    GetWindowThreadProcessId(window, &owner);
  }
  // A null or destroyed window leaves `owner` at 0, which does not match a started tool's id.
  if (!Check(owner == processId && IsWindowVisible(window), shot + " of a window of the tool")) {
    return false;
  }
  // The tool activates a window a moment after it shows it.
  const bool inFront = WaitUntil([&] { return GetForegroundWindow() == window; }, 2000);
  if (!Check(inFront, shot + ": its window is the foreground window")) {
    return false;
  }
  RECT box = {};
  if (!GetWindowRect(window, &box)) {
    return Check(false, shot + ": the window's place on the screen");
  }
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  // Bounds the pixel copy to 4000 * 4000 * 3 = 48,000,000 bytes, and stands before any drawing
  // object exists that would need releasing.
  if (!Check(width > 0 && height > 0 && width <= 4000 && height <= 4000, shot + ": its size")) {
    return false;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, the order WritePng expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row has no padding, so one running index can cover the whole picture.
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // What the display shows: printing a window of another process draws nothing under Wine.
  BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
  // Drawing calls may be batched; they must be finished before the bits are read directly.
  GdiFlush();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const auto* pixels = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // Stored as blue, green, red, unused: pixel 1 has its red at byte 6, which goes to rgb[3].
    rgb[i * 3] = pixels[i * 4 + 2];
    rgb[i * 3 + 1] = pixels[i * 4 + 1];
    rgb[i * 3 + 2] = pixels[i * 4];
  }
  // The bitmap must leave the memory context before it can be deleted, and `pixels` is invalid
  // after that.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  char name[64];
  // Only shots that got this far take a number. The second one of case "setup" named "Ready!" ends
  // in "setup-02-Ready-.png"; the case name goes in unchanged, so it must suit a file name.
  std::snprintf(name, sizeof name, "%02d-", ++shotNumber_);
  const std::string path = shots_ + "\\" + case_ + "-" + name + Clean(what) + ".png";
  return Check(WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb),
               shot + " written to " + path);
}
