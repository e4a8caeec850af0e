// The Windows program itself, run from a copy under Wine with the sample files and an
// options file with Auto=1 on its command line, and then the runtime it wrote: started in
// the solution folder with --check, it reports its stamped name, extension and primary
// file, that it loaded its user library by the stamped name, and that the options record
// in the primary file matches its own.
#ifdef _WIN32
#include <windows.h>

#include <commctrl.h>

#include <thread>

#include "build_test_env.h"
#include "builder/progress/build_progress.h"
#include "resources/resource.h"

namespace {

class WindowsProgram : public BuildTest {
 protected:
  // The program's path as this build's Windows side sees it.
  static std::string ProgramPath() {
    std::string path = ZUZ_WINDOWS_PROGRAM;
    if (!path.empty() && path[0] == '/') {
      for (char& c : path) {
        c = c == '/' ? '\\' : c;
      }
      path = "Z:" + path;
    }
    return path;
  }

  DWORD Run(std::string commandLine, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
      return 0xFFFFFFFF;
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  }

  // Runs the command line in `folder` and gives what it wrote on standard output.
  static std::string Capture(std::string commandLine, const std::string& folder) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      return "";
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, folder.c_str(), &startup, &process);
    CloseHandle(writeEnd);
    std::string out;
    if (started) {
      char buffer[512];
      DWORD n = 0;
      while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        out.append(buffer, n);
      }
      WaitForSingleObject(process.hProcess, 60000);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return out;
  }
};

TEST_F(WindowsProgram, BuildsUnattendedAndItsRuntimeChecksOut) {
  const fs::path program = Dir() / "tool" / "Zuzararur.exe";
  fs::copy_file(ProgramPath(), program);
  const fs::path options = Dir() / "options.txt";
  std::ofstream(options, std::ios::binary)
      << OptionsText("Binding Key=908172\r\nKiosk Mode=1\r\nExtension=ABC\r\n");
  const std::string commandLine = "\"" + program.string() + "\" " + DataPath("Sales.qb5") + " " +
                                  DataPath("Stock.qb5") + " " + DataPath("Customers.qb5") + " " +
                                  options.string();
  // A successful build posts the quit message with exit code 1, which ends the program.
  EXPECT_EQ(Run(commandLine, (Dir() / "tool").string()), 1u);

  const fs::path folder = SolutionFolder();
  for (const char* name : {"Sales.ABC", "Stock.ABC", "Customers.ABC", "QB_ABC.DLL"}) {
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  }
  ASSERT_TRUE(fs::exists(folder / "Sales Solution.EXE"));
  const std::string report =
      Capture("\"" + (folder / "Sales Solution.EXE").string() + "\" --check", folder.string());
  EXPECT_NE(report.find("Solution name: Sales Solution"), std::string::npos) << report;
  EXPECT_NE(report.find("Extension: ABC"), std::string::npos) << report;
  EXPECT_NE(report.find("User library: loaded QB_ABC.DLL"), std::string::npos) << report;
  EXPECT_NE(report.find("Primary file: Sales.ABC, options record matches"), std::string::npos)
      << report;
  EXPECT_NE(report.find("Check: ok"), std::string::npos) << report;
  ExpectUserFilesUnchanged();
}

// What the progress dialog shows while the copy runs, read from its controls at each cancel
// check of the copy phase (one per copied block).
struct ProgressSeen {
  bool dialog = false;
  bool animation = false;
  std::string status;
  LRESULT position = -1;
};
ProgressSeen seen;

bool LookAtProgressDialog() {
  HWND dialog = static_cast<HWND>(ProgressDialogWindow());
  if (Build().phase == 2 && dialog != nullptr && IsWindow(dialog)) {
    seen.dialog = true;
    seen.animation = GetDlgItem(dialog, IDC_PROGRESS_ANIMATION) != nullptr;
    char text[256] = {};
    GetDlgItemTextA(dialog, IDC_PAGE_TITLE, text, sizeof text);
    seen.status = text;
    seen.position = SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0);
  }
  return false;
}

TEST_F(WindowsProgram, TheProgressDialogShowsThePhaseAndTheBar) {
  seen = ProgressSeen{};
  SetCancelSource(LookAtProgressDialog);
  ASSERT_EQ(RunBuild(""), kFinishBuilt);
  EXPECT_TRUE(seen.dialog);
  EXPECT_TRUE(seen.animation);
  EXPECT_EQ(seen.status, "Copying files...");
  EXPECT_EQ(seen.position, 50) << "three files without a runtime: the last copy started";
  EXPECT_EQ(ProgressDialogWindow(), nullptr) << "destroyed after the build";
}

// The "Solution Created" dialog shows the folder in its field, a long one cut to 97
// characters and "...". A helper thread reads the field and presses OK.
TEST_F(WindowsProgram, TheCreatedDialogShowsTheFolderShortened) {
  // Builds earlier in this process posted the quit message, which would end the modal loop.
  MSG quit;
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  const std::string folder(120, 'f');
  std::string shownText;
  std::thread presser([&shownText] {
    for (int tries = 0; tries < 200; ++tries) {
      // The window exists a moment before its field is filled.
      HWND dialog = FindWindowA(nullptr, "Solution Created");
      char text[256] = {};
      if (dialog != nullptr && GetDlgItemTextA(dialog, IDC_EDIT_1, text, sizeof text) > 0) {
        shownText = text;
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  });
  ShowSolutionCreated(folder.c_str());
  presser.join();
  EXPECT_EQ(shownText, std::string(97, 'f') + "...");
}

}  // namespace
#endif
