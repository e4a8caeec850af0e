// The GUI cases: each starts a fresh copy of the tool in a folder of its own, with the
// tool's settings key removed first (so the welcome page and the program's folder start
// fresh), walks the wizard as a user would and checks the options file and the solution
// folder. usage: zuz_gui_driver CASE TOOL.exe SHOT-FOLDER
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "common/file_bytes.h"
#include "common/test_database.h"
#include "fslayer/file_ops.h"
#include "resources/resource.h"
#include "window_driver_win32.h"

namespace {

// The cases pass these titles to WaitForPage to know which page is up, so they must follow the
// tool's wording, line break included.
constexpr const char* kWelcomeTitle = "Welcome to the\r\nQuillbase Zuzararur Tool";
constexpr const char* kCustomizeTitle = "Customize Your Solution";
constexpr const char* kFilesTitle = "Specify Solution Files";
constexpr const char* kPrimaryTitle = "Choose Primary Solution File and Options";
constexpr const char* kRuntimeTitle = "Specify Runtime Application Options";
constexpr const char* kExtensionTitle = "Specify Filename Extension";
constexpr const char* kLocationTitle = "Specify Location for Solution Folder";
constexpr const char* kSettingsKey = "Software\\Quillbase\\Quillbase Zuzararur\\6.0";
constexpr const char* kToolCaption = "Quillbase Zuzararur Tool";

// The pages' controls under the names the pages give them, from the program's own resource
// numbers.
enum : int {
  kButton1 = IDC_BUTTON_1,
  kButton2 = IDC_BUTTON_2,
  kButton3 = IDC_BUTTON_3,
  kFileList = IDC_LIST_1,
  kEdit1 = IDC_EDIT_1,
  kEdit2 = IDC_EDIT_2,
  kCheck1 = IDC_CHECK_1,
  kCheck2 = IDC_CHECK_2,
  kCheck3 = IDC_CHECK_3,
  kCheck4 = IDC_CHECK_4,
  kCheck5 = IDC_CHECK_5,
  kCheck6 = IDC_CHECK_6,
  kCombo2 = IDC_COMBO_2,
  kCombo3 = IDC_COMBO_3,
  kFolderNote = IDC_TEXT_3,  // the location page's note naming the folder to be made
  kProgressBar = IDC_PROGRESS_BAR,
  kNoticeText = IDC_NOTICE_TEXT,
  // The system's open-file dialog: its file name field and file type list.
  kFileNameField = 0x47C,
  kFileTypeList = 0x470,
};

// The folders of one case, which PrepareFolders fills in. The tool runs from a copy in its own
// folder and leaves its options file and error log there; the test databases lie in data, and out
// is a location to build in. The other folders lie under root, so removing root removes them too.
struct CaseFolders {
  std::string root;  // ends with a backslash
  std::string tool;
  std::string data;
  std::string out;
  std::string program;
};

// Lets the driver take native paths when it runs under Wine, where drive Z is by default the root
// of the host's files: "/tmp/shots" becomes "Z:\tmp\shots". A path that does not begin with "/"
// passes through as it is.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      c = c == '/' ? '\\' : c;
    }
    path = "Z:" + path;
  }
  return path;
}

// Deletes the contents depth first, because RemoveDirectoryA takes empty folders only. The folder
// must end with a backslash, as "*" and the names are appended directly. Failures are passed over,
// and a missing folder is no error.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // Following these two entries would recurse into the same folder or climb out of it.
      if (name == "." || name == "..") {
        continue;
      }
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + name + "\\");
      } else {
        DeleteFileA((folder + name).c_str());
      }
    } while (FindNextFileA(search, &found));
    // The search has to be closed before the folder is removed, since an open search keeps the
    // folder in use.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Counts files and folders at one level, without "." and "..". A folder that is missing also gives
// 0, so a count of 0 proves emptiness only where the folder is known to exist.
int CountEntries(const std::string& folder) {
  int count = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      count += std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return count;
}

// Starts the case from nothing: old folders and settings go first, then the folders are made and
// the tool is copied. Failures to make a folder are not checked on the spot; without the tool's
// folder the copy fails, and that is the result returned.
bool PrepareFolders(const std::string& caseName, const std::string& toolExe, CaseFolders* f) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  f->root = std::string(temp) + "zuz-gui-" + caseName + "\\";
  f->tool = f->root + "tool\\";
  f->data = f->root + "data\\";
  f->out = f->root + "out\\";
  if (caseName == "readme_tour") {
    // The pictures show these paths: folders as a user might have them, in the pictures'
    // own Wine prefix.
    f->root = "C:\\Quillbase\\";
    f->tool = f->root + "Zuzararur\\";
    f->data = f->root + "Sales\\";
    f->out = f->root + "Solutions\\";
  }
  // A failed run leaves its folders behind, so leftovers from an earlier run are cleared here.
  RemoveTree(f->root);
  // CreateDirectoryA makes one level at a time, so the root has to come before the folders in it.
  CreateDirectoryA(f->root.c_str(), nullptr);
  CreateDirectoryA(f->tool.c_str(), nullptr);
  CreateDirectoryA(f->data.c_str(), nullptr);
  CreateDirectoryA(f->out.c_str(), nullptr);
  f->program = f->tool + "Zuzararur.exe";
  // The result is ignored because the key is absent on a first run.
  RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  return CopyFileA(toolExe.c_str(), f->program.c_str(), FALSE) != 0;
}

DWORD ShowWelcomeSetting() {
  // If the setting does not exist, this start value comes back. It equals neither 0 nor 1, so the
  // callers' checks fail in that case.
  DWORD value = 0xFFFFFFFF;
  DWORD size = sizeof value;
  RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, "ShowWelcome", RRF_RT_REG_DWORD, nullptr, &value,
               &size);
  return value;
}

// The rename dialog of the file now called `current`: types `name` and confirms.
void RenameInDialog(ToolDriver& d, const std::string& current, const char* name) {
  HWND dialog = d.WaitForDialog(("Rename \"" + current + "\"").c_str(), kEdit1, 10000);
  if (!d.Check(dialog != nullptr, "the rename dialog for " + current)) {
    return;
  }
  // The message is sent and not posted, so the new text is in the field before OK is pressed
  // below.
  SendMessageA(GetDlgItem(dialog, kEdit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
  Sleep(200);
  d.Shot(dialog, "rename");
  // OK is posted so that the driver does not wait inside the dialog's own handling. The wait for
  // the window to vanish then keeps the caller from reading the list too early.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  d.WaitUntil([&] { return !IsWindow(dialog); }, 10000);
}

// After Finish: the progress dialog, then the "Solution Created" dialog, answered with OK;
// an error log notice, should one come, is answered too. Gives the folder it names.
std::string AnswerSuccessfulBuild(ToolDriver& d, const CaseFolders& f) {
  HWND progress = d.WaitForDialog(kToolCaption, kProgressBar, 20000);
  if (d.Check(progress != nullptr, "the progress dialog")) {
    Sleep(500);
    d.Shot(progress, "progress");
  }
  HWND created = d.WaitForDialog("Solution Created", kEdit1, 60000);
  // The empty result matches no folder, so a caller that compares it fails as well.
  if (!d.Check(created != nullptr, "the Solution Created dialog")) {
    return "";
  }
  char folder[512] = {};
  GetDlgItemTextA(created, kEdit1, folder, sizeof folder);
  Sleep(300);
  d.Shot(created, "solution-created");
  PostMessageA(created, WM_COMMAND, IDOK, 0);
  // The notice need not appear, so its absence after three seconds is not counted as a failure.
  // When it does appear it has to be answered, and the log is copied to stderr for whoever reads
  // the output.
  if (HWND notice = d.WaitForDialog(kToolCaption, kNoticeText, 3000)) {
    d.Shot(notice, "error-log-notice");
    PostMessageA(notice, WM_COMMAND, IDOK, 0);
    d.WaitUntil([&] { return !IsWindow(notice); }, 5000);
    std::fprintf(stderr, "error log:\n%s\n", ReadWholeFile(f.tool + "Error Log.txt").c_str());
  }
  return folder;
}

void CheckHolds(ToolDriver& d, const std::string& text, const std::string& part, const char* file) {
  // This is a plain substring search. A part that ends in "\r\n" pins down the whole value,
  // whereas "Primary File=" asks just for the key and accepts any value after it.
  d.Check(text.find(part) != std::string::npos, std::string(file) + " holds \"" + part + "\"");
}

// One page of a walk through the wizard: the title it shows and what the case does there
// (nothing when empty) before Next.
struct PageVisit {
  const char* title;
  std::function<void()> act;
};

// Starts the tool on `files` (names in the case's data folder) and walks its pages in the
// order given: waits for each page, does what the case does there and, on every page but the
// last, presses Next. The first page waits for the tool's start too. False when a page does
// not come: the case has failed and ends there.
bool WalkPages(ToolDriver& d, const CaseFolders& f, std::initializer_list<const char*> files,
               std::initializer_list<PageVisit> pages) {
  std::string arguments;
  for (const char* file : files) {
    arguments += (arguments.empty() ? "" : " ") + f.data + file;
  }
  d.Start(f.program, arguments);
  DWORD wait = 30000;
  for (const PageVisit* page = pages.begin(); page != pages.end(); ++page) {
    if (!d.WaitForPage(page->title, wait)) {
      return false;
    }
    wait = 15000;
    if (page->act) {
      page->act();
    }
    if (page + 1 != pages.end()) {
      d.Press(PSBTN_NEXT);
    }
  }
  return true;
}

// ---- The cases ------------------------------------------------------------------------

// A runtime solution with a renamed file and a binding key of our own.
void RuntimeWithRename(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5");
  MakeTestDatabase(f.data, "Orders.qb5");
  const auto welcome = [&] {
    d.Check(d.ButtonIs(PSBTN_NEXT, true) && d.ButtonIs(PSBTN_BACK, false), "welcome: Next only");
    RECT box = {};
    GetWindowRect(d.Wizard(), &box);
    d.Check(box.left == (GetSystemMetrics(SM_CXSCREEN) - (box.right - box.left)) / 2 &&
                box.top == (GetSystemMetrics(SM_CYSCREEN) - (box.bottom - box.top)) / 2,
            "the wizard is centred on the screen");
    d.Click(kCheck1);
  };
  const auto customize = [&] {
    d.Check(d.ButtonIs(PSBTN_NEXT, false), "customize: Next disabled with nothing checked");
    d.Click(kCheck1);
    d.Check(!d.Enabled(kCheck6), "a runtime disables the extension choice");
    d.Click(kCheck3);
    d.Shot(d.Wizard(), "customize-checked");
  };
  const auto files = [&] {
    d.Check(d.LineCount(kFileList) == 2, "two files listed");
    d.ChooseLine(kFileList, 1);
    d.PostClick(kButton3);
    RenameInDialog(d, "Orders.qb5", "Stock");
    d.Check(d.Line(kFileList, 1).rfind("Orders.qb5\tStock\t", 0) == 0,
            "the line shows the new name: " + d.Line(kFileList, 1));
    d.Shot(d.Wizard(), "files-renamed");
  };
  const auto runtime = [&] {
    d.Check(d.Text(kEdit1) == "Sales Solution", "derived runtime name: " + d.Text(kEdit1));
    d.Type(kEdit2, "12345");
    d.Check(d.ButtonIs(PSBTN_NEXT, false), "a 5-character key disables Next");
    d.Type(kEdit2, "secret7");
    d.Check(d.ButtonIs(PSBTN_NEXT, true), "a 7-character key enables Next");
  };
  const auto extension = [&] { d.Check(d.Text(kEdit1) == "USR", "the extension starts as USR"); };
  if (!WalkPages(d, f, {"Sales.qb5", "Orders.qb5"},
                 {{kWelcomeTitle, welcome},
                  {kCustomizeTitle, customize},
                  {kFilesTitle, files},
                  {kPrimaryTitle, nullptr},
                  {kRuntimeTitle, runtime},
                  {kExtensionTitle, extension},
                  {kLocationTitle, nullptr}})) {
    return;
  }
  d.Check(d.Text(kFolderNote).find("\"Sales Solution Folder\"") != std::string::npos,
          "the folder note names the folder: " + d.Text(kFolderNote));
  d.Type(kEdit1, f.out.c_str());
  d.Check(d.ButtonIs(PSBTN_FINISH, true), "an existing folder enables Finish");
  d.Press(PSBTN_FINISH);
  const std::string shown = AnswerSuccessfulBuild(d, f);
  d.Check(shown == f.out + "Sales Solution Folder\\", "the dialog names the folder: " + shown);
  d.Check(d.WaitForExit(30000) == 1, "a built solution ends the tool with 1");

  const std::string options = ReadWholeFile(f.tool + "Sales Solution Options.txt");
  for (const char* line : {"Primary File=", "Secondary File=", "Renamed File=Stock\r\n",
                           "Binding Key=secret7\r\n", "Extension=USR\r\n", "Auto=0\r\n"}) {
    CheckHolds(d, options, line, "the options file");
  }
  const std::string folder = f.out + "Sales Solution Folder\\";
  d.Check(Exists(folder + "Sales.USR") && Exists(folder + "Stock.USR"),
          "the solution folder holds Sales.USR and Stock.USR");
  d.Check(ShowWelcomeSetting() == 0, "ShowWelcome was stored as 0");
}

// Kiosk mode disables the primary file's options; custom menus with a Scripts menu name and
// an About script instead.
void KioskAndMenuName(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5", "Pro 5.0",
                   {{"\x01", "Print Report"}, {"\x02", "About Sales"}});
  const auto customize = [&] {
    d.Click(kCheck2);
    d.Check(!d.Enabled(kCheck5), "kiosk mode disables custom menus");
  };
  const auto primary = [&] {
    d.Check(!d.Enabled(kCheck1) && !d.Enabled(kCheck2) && !d.Enabled(kCheck3),
            "kiosk mode disables every primary file option");
  };
  if (!WalkPages(d, f, {"Sales.qb5"},
                 {{kWelcomeTitle, nullptr},
                  {kCustomizeTitle, customize},
                  {kFilesTitle, nullptr},
                  {kPrimaryTitle, primary},
                  {kLocationTitle, nullptr}})) {
    return;
  }
  d.Press(PSBTN_BACK);
  d.WaitForPage(kPrimaryTitle);
  d.Press(PSBTN_BACK);
  d.WaitForPage(kFilesTitle);
  d.Press(PSBTN_BACK);
  d.WaitForPage(kCustomizeTitle);
  d.Click(kCheck2);
  d.Click(kCheck5);
  d.Press(PSBTN_NEXT);
  d.WaitForPage(kFilesTitle);
  d.Press(PSBTN_NEXT);
  d.WaitForPage(kPrimaryTitle);
  HWND about = GetDlgItem(d.Page(), kCombo2);
  d.Check(SendMessageA(about, CB_GETCOUNT, 0, 0) == 2, "both scripts are offered");
  d.Click(kCheck1);
  d.ChooseLine(kCombo2, 1);
  d.Click(kCheck3);
  d.Type(kEdit1, "Tools");
  d.Shot(d.Wizard(), "primary-options");
  d.Press(PSBTN_NEXT);
  d.WaitForPage(kLocationTitle);
  d.Press(PSBTN_FINISH);
  AnswerSuccessfulBuild(d, f);
  d.Check(d.WaitForExit(30000) == 1, "a built solution ends the tool with 1");
  const std::string options = ReadWholeFile(f.tool + "Sales Solution Options.txt");
  for (const char* line :
       {"Kiosk Mode=0\r\n", "Custom About=About Sales\r\n", "Rename Script Menu=Tools\r\n"}) {
    CheckHolds(d, options, line, "the options file");
  }
  d.Check(Exists(f.data + "Sales Solution Folder\\Sales.qb5"),
          "the solution folder lies beside the primary file");
}

// No runtime, kiosk mode or custom menus: the primary file and runtime pages are skipped.
// The setting says to skip the welcome page, which Back still shows with its box checked.
void PlainPath(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5");
  const DWORD skip = 0;
  RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "ShowWelcome", REG_DWORD, &skip, sizeof skip);
  const auto backToWelcome = [&] {
    d.Press(PSBTN_BACK);
    d.WaitForPage(kWelcomeTitle);
    d.Check(d.Checked(kCheck1), "the welcome box shows the stored choice");
    d.Click(kCheck1);
  };
  if (!WalkPages(d, f, {"Sales.qb5"},
                 {{kCustomizeTitle, backToWelcome},
                  {kCustomizeTitle, [&] { d.Click(kCheck4); }},
                  {kFilesTitle, nullptr},
                  {kLocationTitle, nullptr}})) {
    return;
  }
  d.Press(PSBTN_BACK);
  d.WaitForPage(kFilesTitle);
  d.Press(PSBTN_NEXT);
  d.WaitForPage(kLocationTitle);
  // The folder browser, cancelled, changes nothing.
  const std::string before = d.Text(kEdit1);
  d.PostClick(kButton1);
  HWND browser = d.WaitForDialog("", 0, 15000, true, d.Wizard());
  if (d.Check(browser != nullptr, "the folder browser")) {
    d.Shot(browser, "browse");
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    d.WaitUntil([&] { return !IsWindow(browser); }, 10000);
  }
  d.Check(d.Text(kEdit1) == before, "a cancelled browser leaves the location");
  d.Type(kEdit1, (f.out + "missing").c_str());
  d.Check(d.ButtonIs(PSBTN_FINISH, false), "a folder that does not exist disables Finish");
  d.Shot(d.Wizard(), "location-missing");
  d.Type(kEdit1, f.out.c_str());
  d.Press(PSBTN_FINISH);
  AnswerSuccessfulBuild(d, f);
  d.Check(d.WaitForExit(30000) == 1, "a built solution ends the tool with 1");
  const std::string options = ReadWholeFile(f.tool + "Sales Solution Options.txt");
  CheckHolds(d, options, "Remove Access=1\r\n", "the options file");
  d.Check(Exists(f.out + "Sales Solution Folder\\Sales.qb5"), "Sales.qb5 in the solution folder");
  d.Check(ShowWelcomeSetting() == 1, "ShowWelcome was stored as 1");
}

// "Exe" is refused and keeps the page; "QB5" draws a warning and is accepted. Cancel then
// writes nothing.
void RefusedExtension(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5");
  if (!WalkPages(d, f, {"Sales.qb5"},
                 {{kWelcomeTitle, nullptr},
                  {kCustomizeTitle, [&] { d.Click(kCheck1); }},
                  {kFilesTitle, nullptr},
                  {kPrimaryTitle, nullptr},
                  {kRuntimeTitle, nullptr},
                  {kExtensionTitle, nullptr}})) {
    return;
  }
  d.Type(kEdit1, "Ex");
  d.Check(d.ButtonIs(PSBTN_NEXT, false), "two characters disable Next");
  d.Type(kEdit1, "Exe");
  d.Press(PSBTN_NEXT);
  d.AnswerCaution("The extension you selected is used by Windows or another application.");
  d.WaitForPage(kExtensionTitle);
  d.Type(kEdit1, "QB5");
  d.Press(PSBTN_NEXT);
  d.AnswerCaution("The extension 'QB5' is reserved for Quillbase.");
  d.WaitForPage(kLocationTitle);
  d.Press(PSBTN_CANCEL);
  d.Check(d.WaitForExit(20000) == 0, "a cancelled wizard ends the tool with 0");
  d.Check(!Exists(f.tool + "Sales Solution Options.txt"), "Cancel writes no options file");
  d.Check(CountEntries(f.data) == 1, "nothing was built");
}

// Two files that would get the same name keep Next disabled; the rename dialog refuses a
// forbidden character.
void DuplicateName(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5");
  MakeTestDatabase(f.data, "Orders.qb5");
  if (!WalkPages(d, f, {"Sales.qb5", "Orders.qb5"},
                 {{kWelcomeTitle, nullptr},
                  {kCustomizeTitle, [&] { d.Click(kCheck3); }},
                  {kFilesTitle, nullptr}})) {
    return;
  }
  d.Check(d.ButtonIs(PSBTN_NEXT, true), "two different files enable Next");
  d.DoubleClickLine(kFileList, 0);
  RenameInDialog(d, "Sales.qb5", "ORDERS.qb5");
  d.Check(d.ButtonIs(PSBTN_NEXT, false), "a duplicate output name disables Next");
  d.Shot(d.Wizard(), "files-duplicate");
  d.ChooseLine(kFileList, 0);
  d.PostClick(kButton3);
  HWND dialog = d.WaitForDialog("Rename \"Sales.qb5\"", kEdit1, 10000);
  if (d.Check(dialog != nullptr, "the rename dialog again")) {
    char shown[300] = {};
    GetDlgItemTextA(dialog, kEdit1, shown, sizeof shown);
    d.Check(std::string(shown) == "ORDERS.qb5", "the dialog shows the renamed name");
    SendMessageA(GetDlgItem(dialog, kEdit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("My:File"));
    d.Check(!IsWindowEnabled(GetDlgItem(dialog, IDOK)), "a forbidden character disables OK");
    SendMessageA(GetDlgItem(dialog, kEdit1), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>("  Sales.qb5  "));
    d.Check(IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0, "blanks around a name are allowed");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    d.WaitUntil([&] { return !IsWindow(dialog); }, 10000);
  }
  d.Check(d.ButtonIs(PSBTN_NEXT, true), "renaming back enables Next");
  d.Check(d.Line(kFileList, 0).rfind("Sales.qb5\t\t", 0) == 0,
          "its own name takes the rename back: " + d.Line(kFileList, 0));
  d.ChooseLine(kFileList, 1);
  d.Click(kButton2);
  d.Check(d.LineCount(kFileList) == 1, "Remove takes the line out");

  // The open-file dialog, with the program's filter, adds the file back.
  d.PostClick(kButton1);
  HWND open = d.WaitForDialog("Add File", 0, 15000);
  if (d.Check(open != nullptr, "the Add File dialog")) {
    d.Shot(open, "add-file");
    wchar_t wide[128] = {};
    SendMessageW(GetDlgItem(open, kFileTypeList), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(wide));
    char filter[128] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, filter, sizeof filter, nullptr, nullptr);
    d.Check(std::string(filter) == "Quillbase Files (*.QB5)", std::string("the filter: ") + filter);
    const std::string orders = f.data + "Orders.qb5";
    SendMessageA(GetDlgItem(open, kFileNameField), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(orders.c_str()));
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    d.WaitUntil([&] { return !IsWindow(open); }, 10000);
  }
  d.Check(d.WaitUntil([&] { return d.LineCount(kFileList) == 2; }, 5000), "Add File adds it");
  d.Press(PSBTN_CANCEL);
  d.Check(d.WaitForExit(20000) == 0, "a cancelled wizard ends the tool with 0");
}

// The shortest walk to the location page: Sales.qb5 alone, with only "remove access"
// chosen, so that neither the primary file page nor the runtime pages come.
bool WalkToLocationRemovingAccess(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5");
  return WalkPages(d, f, {"Sales.qb5"},
                   {{kWelcomeTitle, nullptr},
                    {kCustomizeTitle, [&] { d.Click(kCheck4); }},
                    {kFilesTitle, nullptr},
                    {kLocationTitle, nullptr}});
}

// A build that fails (a file locked by another program), then one cancelled with Escape,
// both come back on the location page; the third builds.
void FailedBuildReturns(ToolDriver& d, const CaseFolders& f) {
  if (!WalkToLocationRemovingAccess(d, f)) {
    return;
  }
  d.Type(kEdit1, f.out.c_str());

  HANDLE lock = CreateFileA((f.data + "Sales.qb5").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  d.Check(lock != INVALID_HANDLE_VALUE, "the driver locks Sales.qb5");
  d.Press(PSBTN_FINISH);
  d.AnswerCaution("(Phase 0, error ", 30000);
  CloseHandle(lock);
  d.WaitForPage(kLocationTitle, 20000);
  d.Check(d.Text(kEdit1) == f.out, "the location field keeps its text: " + d.Text(kEdit1));
  d.Check(d.ButtonIs(PSBTN_FINISH, true), "Finish can be pressed again");

  d.Press(PSBTN_FINISH);
  HWND progress = d.WaitForDialog(kToolCaption, kProgressBar, 20000);
  if (d.Check(progress != nullptr, "the progress dialog")) {
    d.Shot(progress, "progress-before-escape");
    PostMessageA(progress, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  }
  d.WaitForPage(kLocationTitle, 30000);
  d.Check(d.WaitForDialog("Caution", 0, 1500) == nullptr, "a cancelled build shows no message");
  d.Check(CountEntries(f.out) == 0, "the cancelled build removed its folder");
  d.Check(d.ButtonIs(PSBTN_FINISH, true), "Finish can be pressed after a cancel");

  d.Press(PSBTN_FINISH);
  AnswerSuccessfulBuild(d, f);
  d.Check(d.WaitForExit(30000) == 1, "the third build ends the tool with 1");
  d.Check(Exists(f.out + "Sales Solution Folder\\Sales.qb5"), "the third build made the folder");
  d.Check(CountEntries(f.out) == 1, "one solution folder");
}

// Enter and Escape in the location field, where a failed build brings the focus back:
// Enter presses the default button (Finish: the build runs, and fails again on the locked
// file), Escape cancels the wizard. An Escape that cancelled a build and is still held
// down when the wizard comes back cancels only the build.
void LocationFieldKeys(ToolDriver& d, const CaseFolders& f) {
  if (!WalkToLocationRemovingAccess(d, f)) {
    return;
  }
  d.Type(kEdit1, f.out.c_str());
  HANDLE lock = CreateFileA((f.data + "Sales.qb5").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  d.Check(lock != INVALID_HANDLE_VALUE, "the driver locks Sales.qb5");
  d.Press(PSBTN_FINISH);
  d.AnswerCaution("(Phase 0, error ", 30000);
  d.WaitForPage(kLocationTitle, 20000);
  HWND field = GetDlgItem(d.Page(), kEdit1);
  d.Check(d.WaitUntil([&] { return d.Focused() == field; }, 5000),
          "after a failed build the focus is in the location field");
  d.Check(d.ButtonIs(PSBTN_FINISH, true), "Finish can be pressed again");

  d.PressKey(VK_RETURN);
  d.AnswerCaution("(Phase 0, error ", 30000);
  CloseHandle(lock);
  d.WaitForPage(kLocationTitle, 20000);
  d.Check(d.Text(kEdit1) == f.out, "Enter typed nothing into the field: " + d.Text(kEdit1));
  d.Check(d.WaitUntil([&] { return d.Focused() == field; }, 5000),
          "the focus is back in the location field");

  d.PressKey(VK_RETURN);
  HWND progress = d.WaitForDialog(kToolCaption, kProgressBar, 20000);
  if (d.Check(progress != nullptr, "Enter starts a build again")) {
    PostMessageA(progress, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  }
  d.WaitForPage(kLocationTitle, 30000);
  d.Check(d.WaitUntil([&] { return d.Focused() == field; }, 5000),
          "after a cancelled build the focus is in the location field");
  d.PressKey(VK_ESCAPE, true);
  Sleep(1500);
  d.Check(d.Running() && d.Page() != nullptr,
          "the held-down Escape that cancelled the build leaves the wizard open");
  d.Check(CountEntries(f.out) == 0, "the cancelled build removed its folder");

  d.PressKey(VK_ESCAPE);
  d.Check(d.WaitForExit(20000) == 0, "Escape in the location field cancels the wizard with 0");
  d.Check(CountEntries(f.out) == 0, "nothing was built");
}

// The last file removed with the keyboard (Tab to Remove, Space) disables the button that
// has the focus: the focus goes on to the next control that can take it, as Tab would move
// it, and the keyboard still works there.
void RemoveLastFileByKeyboard(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5");
  if (!WalkPages(d, f, {"Sales.qb5"},
                 {{kWelcomeTitle, nullptr},
                  {kCustomizeTitle, [&] { d.Click(kCheck4); }},
                  {kFilesTitle, nullptr}})) {
    return;
  }
  d.ChooseLine(kFileList, 0);
  HWND remove = GetDlgItem(d.Page(), kButton2);
  d.Check(d.Enabled(kButton2), "a chosen line enables Remove");
  for (int presses = 0; presses < 10 && d.Focused() != remove; ++presses) {
    HWND before = d.Focused();
    d.PressKey(VK_TAB);
    d.WaitUntil([&] { return d.Focused() != before; }, 2000);
  }
  if (!d.Check(d.Focused() == remove, "Tab reaches Remove")) {
    return;
  }
  d.PressKey(VK_SPACE);
  d.Check(d.WaitUntil([&] { return d.LineCount(kFileList) == 0; }, 5000),
          "Space on Remove takes the last line out");
  d.Check(d.ButtonIs(PSBTN_NEXT, false), "an empty list disables Next");
  const auto focusMovedOn = [&] {
    HWND focus = d.Focused();
    return focus != nullptr && focus != remove && IsWindowEnabled(focus) &&
           IsWindowVisible(focus) && focus == GetNextDlgTabItem(d.Wizard(), remove, FALSE);
  };
  d.Check(d.WaitUntil(focusMovedOn, 3000),
          "the focus is on the next enabled control after Remove, not nowhere");
  d.Shot(d.Wizard(), "files-emptied");
  d.PressKey(VK_ESCAPE);
  d.Check(d.WaitForExit(20000) == 0, "Escape there cancels the wizard with 0");
}

// Not a test: the README's pictures (target readme_pictures). Walks every page and dialog
// once, with the choices that show each best, and takes a picture "readme-NAME" of each.
void ReadmeTour(ToolDriver& d, const CaseFolders& f) {
  MakeTestDatabase(f.data, "Sales.qb5", "Pro 5.0",
                   {{"\x01", "About Sales"}, {"\x02", "Sales Help"}});
  MakeTestDatabase(f.data, "Orders.qb5");
  MakeTestDatabase(f.data, "Customers.qb5");
  const auto customize = [&] {
    d.Click(kCheck1);
    d.Click(kCheck3);
    d.Click(kCheck5);
    d.Shot(d.Wizard(), "readme-customize");
  };
  const auto files = [&] {
    d.ChooseLine(kFileList, 1);
    d.PostClick(kButton3);
    HWND rename = d.WaitForDialog("Rename \"Orders.qb5\"", kEdit1, 10000);
    if (d.Check(rename != nullptr, "the rename dialog")) {
      SendMessageA(GetDlgItem(rename, kEdit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Stock"));
      d.Shot(rename, "readme-rename");
      PostMessageA(rename, WM_COMMAND, IDOK, 0);
      d.WaitUntil([&] { return !IsWindow(rename); }, 10000);
    }
    d.ChooseLine(kFileList, 1);
    d.Shot(d.Wizard(), "readme-files");
  };
  const auto primary = [&] {
    d.Click(kCheck1);
    d.ChooseLine(kCombo2, 0);
    d.Click(kCheck2);
    d.ChooseLine(kCombo3, 1);
    d.Click(kCheck3);
    d.Type(kEdit1, "Reports");
    d.Shot(d.Wizard(), "readme-primary");
  };
  const auto runtime = [&] {
    d.Type(kEdit2, "908172");
    d.Check(d.ButtonIs(PSBTN_NEXT, true), "a 6-character key enables Next");
    d.Shot(d.Wizard(), "readme-runtime");
  };
  const auto extension = [&] {
    d.Type(kEdit1, "Exe");
    d.Press(PSBTN_NEXT);
    HWND caution = d.WaitForDialog("Caution", 0, 15000);
    if (d.Check(caution != nullptr, "a Caution box for the extension Exe")) {
      d.Shot(caution, "readme-caution");
      PostMessageA(caution, WM_COMMAND, IDOK, 0);
      d.WaitUntil([&] { return !IsWindow(caution); }, 10000);
    }
    d.WaitForPage(kExtensionTitle);
    d.Type(kEdit1, "USR");
    d.Shot(d.Wizard(), "readme-extension");
  };
  if (!WalkPages(d, f, {"Sales.qb5", "Orders.qb5", "Customers.qb5"},
                 {{kWelcomeTitle, [&] { d.Shot(d.Wizard(), "readme-welcome"); }},
                  {kCustomizeTitle, customize},
                  {kFilesTitle, files},
                  {kPrimaryTitle, primary},
                  {kRuntimeTitle, runtime},
                  {kExtensionTitle, extension},
                  {kLocationTitle, nullptr}})) {
    return;
  }
  d.Type(kEdit1, f.out.c_str());
  d.Check(d.ButtonIs(PSBTN_FINISH, true), "an existing folder enables Finish");
  d.Shot(d.Wizard(), "readme-location");
  d.Press(PSBTN_FINISH);

  HWND progress = d.WaitForDialog(kToolCaption, kProgressBar, 20000);
  if (d.Check(progress != nullptr, "the progress dialog")) {
    // Once the copy is under way, with the bar part-way.
    d.WaitUntil([&] { return SendDlgItemMessageA(progress, kProgressBar, PBM_GETPOS, 0, 0) > 0; },
                10000);
    d.Shot(progress, "readme-progress");
  }
  HWND created = d.WaitForDialog("Solution Created", kEdit1, 60000);
  if (!d.Check(created != nullptr, "the Solution Created dialog")) {
    return;
  }
  d.Shot(created, "readme-created");
  PostMessageA(created, WM_COMMAND, IDOK, 0);
  HWND notice = d.WaitForDialog(kToolCaption, kNoticeText, 5000);
  if (d.Check(notice != nullptr, "the error log notice")) {
    d.Shot(notice, "readme-error-log-notice");
    PostMessageA(notice, WM_COMMAND, IDOK, 0);
  }
  d.Check(d.WaitForExit(30000) == 1, "a built solution ends the tool with 1");
}

}  // namespace

// Runs one case per process and reports through the exit code: 0 when its checks passed, 1 when
// some failed, and 2 when the arguments were wrong or the case could not be prepared.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zuz_gui_driver CASE TOOL.exe SHOT-FOLDER\n");
    return 2;
  }
  const std::map<std::string, void (*)(ToolDriver&, const CaseFolders&)> cases = {
      {"runtime_rename", RuntimeWithRename},
      {"kiosk_menu_name", KioskAndMenuName},
      {"plain_path", PlainPath},
      {"refused_extension", RefusedExtension},
      {"duplicate_name", DuplicateName},
      {"failed_build", FailedBuildReturns},
      {"location_keys", LocationFieldKeys},
      {"remove_by_keyboard", RemoveLastFileByKeyboard},
      {"readme_tour", ReadmeTour},
  };
  // The name is looked up before any folder is touched. It later becomes part of the folder that
  // PrepareFolders deletes and makes anew, so an unknown name must not get that far.
  const auto found = cases.find(argv[1]);
  if (found == cases.end()) {
    std::fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
  }
  const std::string shots = WindowsPath(argv[3]);
  // The result is ignored because the folder may exist from an earlier case. Its parent has to be
  // there already, as one level is made.
  CreateDirectoryA(shots.c_str(), nullptr);
  CaseFolders folders;
  OSInitSupport(nullptr, nullptr);
  // The order counts: if the folders cannot be prepared, the engine is not started at all.
  if (!PrepareFolders(argv[1], WindowsPath(argv[2]), &folders) || !StartTestEngine(200)) {
    std::fprintf(stderr, "cannot prepare the case's folder\n");
    return 2;
  }
  int failures = 0;
  {
    // The inner block ends the driver's life before the folders are removed, since Windows will
    // not delete the program file of a tool that is still running. The failure count is therefore
    // copied out first.
    ToolDriver driver(argv[1], shots);
    found->second(driver, folders);
    failures = driver.failures;
  }  // a tool still running is ended here
  StopTestEngine();
  OSStopSupport();
  // After a failure the folders stay, so that the options file, the log and any half-built
  // solution can be looked at until the case runs again.
  if (failures == 0) {
    RemoveTree(folders.root);
  }
  std::printf("%s: %s\n", argv[1], failures == 0 ? "passed" : "FAILED");
  return failures == 0 ? 0 : 1;
}
