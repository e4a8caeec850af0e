// The Windows console program zuzararur-cli.exe, run from a copy under Wine as a script
// would run it: a command line split as the C runtime splits it, in the sample's folder so
// that relative paths mean something, with standard output and standard error kept apart.
// A message box or a dialog would take its text off standard error, or wait for a click and
// show here as a run that does not end.
// The version resource of the three Windows programs is read here as well.
#include <windows.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_test_env.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

// A path of the cross build as this process's Windows side sees it.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      c = c == '/' ? '\\' : c;
    }
    path = "Z:" + path;
  }
  return path;
}

void Replace(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at)) {
    text->replace(at, from.size(), to);
    at += to.size();
  }
}

struct ConsoleRun {
  DWORD status = 0xFFFFFFFF;
  bool ended = false;
  std::string out;
  std::string err;
};

HANDLE InheritableFile(const fs::path& path) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A start-up whose output and errors go to `out` and `err`; the input stays this process's.
STARTUPINFOW StandardHandles(HANDLE out, HANDLE err) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  return startup;
}

// One row: the arguments after the program's name (UTF-8; {dir} is the test's folder),
// run in the sample's folder "data".
struct ConsoleCase {
  const char* what;
  const char* arguments;
  DWORD status;
  // Standard output: "{folder}" is the built solution folder's line; otherwise its
  // beginning ("" for nothing at all).
  const char* out;
  // A text that standard error holds; "" for an empty standard error.
  const char* err;
  // A path under the test's folder that exists afterwards, or "".
  const char* made;
};

const ConsoleCase kCases[] = {
    {"an unattended build of the sample, relative paths",
     "Sales.qb5 Stock.qb5 Customers.qb5 ..\\options.txt", 0, "{folder}",
     "zuzararur: Creating solution folder...\n", "out\\Sales Solution Folder\\Customers.qb5"},
    {"a path with a blank, in quotes", "Sales.qb5 \"..\\run options\\Auto Options.txt\"", 0,
     "{folder}", "zuzararur: Verifying ", "out\\Sales Solution Folder\\Sales.qb5"},
    {"--log FILE, relative", "--log ci.log ..\\options.txt", 0, "{folder}", "Copying files",
     "data\\ci.log"},
    {"--log=FILE with a blank, in quotes", "\"--log=..\\run options\\ci log.txt\" ..\\options.txt",
     0, "{folder}", "Copying files", "run options\\ci log.txt"},
    {"--log FILE with a drive letter, which the wizard's rule would cut off",
     "--log {dir}\\full.log ..\\options.txt", 0, "{folder}", "Copying files", "full.log"},
    {"a refused input", "Missing.qb5 ..\\options.txt", 2, "",
     "Missing.qb5\" cannot be used: it does not exist.\n", ""},
    {"a letter of the Windows character set", "\"..\\Options \xC3\xA9t\xC3\xA9.txt\"", 0,
     "{folder}", "Copying files", "out\\Sales Solution Folder\\Stock.qb5"},
    // Converted with the system's best fit, "Saleś.qb5" would be "Sales.qb5", another file
    // that exists; an emoji has no place in any Windows character set but UTF-8.
    {"a letter outside the Windows character set", "Sale\xC5\x9B.qb5 ..\\options.txt", 2, "",
     "zuzararur: argument 1 (", ""},
    {"an emoji", "Sales\xF0\x9F\x98\x80.qb5 ..\\options.txt", 2, "", "zuzararur: argument 1 (", ""},
    {"an unknown flag", "--bogus Sales.qb5", 2, "",
     "unknown flag or flag without its value: \"--bogus\"", ""},
    {"--report FILE, relative", "--report ..\\r.json ..\\options.txt", 0, "{folder}",
     "Copying files", "r.json"},
    {"--dry-run", "--dry-run ..\\options.txt", 0, "Dry run: nothing is created.\r\n", "", ""},
    {"--dry-run with a refused input", "--dry-run Missing.qb5 ..\\options.txt", 2,
     "Dry run: nothing is created.\r\n", "Missing.qb5\" cannot be used: it does not exist.\n", ""},
    {"--help", "--help", 0, "usage: zuzararur-cli [FLAGS] FILE.qb5 ... [OPTIONS.txt]\r\n", "", ""},
    {"--version", "--version", 0, "zuzararur-cli " ZUZ_VERSION "\r\n", "", ""},
};

class ConsoleProgram : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    program_ = Dir() / "tool" / "zuzararur-cli.exe";
    fs::copy_file(WindowsPath(ZUZ_CONSOLE_PROGRAM), program_);
    WriteWholeFile((Dir() / "options.txt").string(), OptionsText(""));
    fs::create_directories(Dir() / "run options");
    WriteWholeFile((Dir() / "run options" / "Auto Options.txt").string(), OptionsText(""));
    // "Options été.txt": Windows-1252 and its neighbours hold the letter. Written through
    // the wide name, as the program's argument comes.
    std::ofstream(Dir() / fs::path(u8"Options \u00e9t\u00e9.txt"), std::ios::binary)
        << OptionsText("");
  }

  ConsoleRun Run(const std::string& arguments) {
    ConsoleRun run;
    const fs::path outFile = Dir() / "stdout.txt";
    const fs::path errFile = Dir() / "stderr.txt";
    HANDLE out = InheritableFile(outFile);
    HANDLE err = InheritableFile(errFile);
    STARTUPINFOW startup = StandardHandles(out, err);
    std::wstring commandLine = L"\"" + program_.wstring() + L"\" " + Wide(arguments);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       (Dir() / "data").wstring().c_str(), &startup, &process)) {
      run.ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
      if (!run.ended) {
        TerminateProcess(process.hProcess, 0xDEAD);
        WaitForSingleObject(process.hProcess, 5000);
      }
      GetExitCodeProcess(process.hProcess, &run.status);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadWholeFile(outFile);
    run.err = ReadWholeFile(errFile);
    Replace(&run.err, "\r\n", "\n");
    return run;
  }

  fs::path program_;
};

TEST_F(ConsoleProgram, TakesTheHeadlessCommandLineWithItsOutputAndExitCodes) {
  const std::string folderLine = SolutionFolder().string() + "\r\n";
  for (const ConsoleCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(Dir() / "out", ignored);
    fs::create_directories(Dir() / "out");
    std::string arguments = c.arguments;
    Replace(&arguments, "{dir}", Dir().string());
    const ConsoleRun run = Run(arguments);
    ASSERT_TRUE(run.ended) << "still running after a minute: waiting on a dialog?";
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string out = c.out;
    if (out == "{folder}") {
      EXPECT_EQ(run.out, folderLine) << run.err;
      EXPECT_TRUE(fs::is_directory(SolutionFolder()));
    } else {
      EXPECT_EQ(run.out.substr(0, out.size()), out) << run.out;
      EXPECT_EQ(out.empty(), run.out.empty()) << run.out;
      EXPECT_TRUE(fs::is_empty(Dir() / "out")) << "nothing is built";
    }
    if (c.err[0] == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    if (c.made[0] != 0) {
      EXPECT_TRUE(fs::exists(Dir() / c.made)) << c.made;
    }
  }
  ExpectUserFilesUnchanged();
}

// The report and the dry run's plan as JSON, from the console program: its own name, the
// folder it made (or would make) as a full path, and every file of the folder with its size.
TEST_F(ConsoleProgram, WritesTheReportAndThePlanAsJson) {
  ConsoleRun run = Run("--report build.json ..\\options.txt");
  ASSERT_EQ(run.status, 0u) << run.err;
  const nlohmann::json report = nlohmann::json::parse(ReadWholeFile(Dir() / "data" / "build.json"));
  EXPECT_EQ(report["tool"]["name"], "zuzararur-cli");
  EXPECT_EQ(report["kind"], "build");
  EXPECT_EQ(report["result"]["outcome"], "built");
  EXPECT_EQ(report["result"]["exitCode"], 0);
  EXPECT_EQ(report["folder"], SolutionFolder().string());
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(SolutionFolder())) {
    ++files;
    bool listed = false;
    for (const auto& output : report["outputs"]) {
      if (output["name"] == entry.path().filename().string()) {
        listed = true;
        EXPECT_EQ(output["size"], fs::file_size(entry.path()));
        EXPECT_EQ(output["sha256"].get<std::string>().size(), 64u);
      }
    }
    EXPECT_TRUE(listed) << entry.path();
  }
  EXPECT_EQ(report["outputs"].size(), files);

  fs::remove_all(Dir() / "out");
  fs::create_directories(Dir() / "out");
  run = Run("--dry-run --report plan.json ..\\options.txt");
  ASSERT_EQ(run.status, 0u) << run.err;
  const nlohmann::json plan = nlohmann::json::parse(ReadWholeFile(Dir() / "data" / "plan.json"));
  EXPECT_EQ(plan["kind"], "dry run");
  EXPECT_EQ(plan["result"]["outcome"], "would build");
  EXPECT_EQ(plan["folder"], SolutionFolder().string());
  EXPECT_TRUE(plan["outputs"].empty());
  EXPECT_TRUE(fs::is_empty(Dir() / "out")) << "a dry run makes nothing";
  ExpectUserFilesUnchanged();
}

// Ctrl+Break as another program of the console sends it (GenerateConsoleCtrlEvent to the
// build's process group, which a Ctrl+C cannot reach): the build that runs is cancelled,
// its folder removed, the program says so, and the exit status is 130. Wine 8 refuses the
// call in every console it offers (none: error 12; a terminal's or wineconsole's: error 6),
// so there the test stops after the refusal; the handler itself is the shell tests'.
TEST_F(ConsoleProgram, CtrlBreakCancelsTheBuildAndRemovesItsFolder) {
  MakeSample(3000);  // big enough that the build still runs when the key comes
  // The event goes to the processes of this program's console: one is made when there is
  // none (a test started without a terminal); one that exists refuses a second.
  AllocConsole();
  const fs::path errFile = Dir() / "stderr.txt";
  HANDLE out = InheritableFile(Dir() / "stdout.txt");
  HANDLE err = InheritableFile(errFile);
  STARTUPINFOW startup = StandardHandles(out, err);
  std::wstring commandLine = L"\"" + program_.wstring() + L"\" ..\\options.txt";
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_NEW_PROCESS_GROUP, nullptr, (Dir() / "data").wstring().c_str(),
                             &startup, &process));
  // The first line comes as the build starts, before its opening check.
  bool started = false;
  for (int i = 0; i < 3000 && !started; ++i) {
    started = ReadWholeFile(errFile).find("Creating solution folder") != std::string::npos;
    if (!started) {
      Sleep(5);
    }
  }
  const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId) != FALSE;
  const DWORD refusal = sent ? 0 : GetLastError();
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process.hProcess, 0xDEAD);
    WaitForSingleObject(process.hProcess, 5000);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(out);
  CloseHandle(err);
  ASSERT_TRUE(ended);
  if (!sent) {
    GTEST_SKIP() << "GenerateConsoleCtrlEvent refused with error " << refusal;
  }
  EXPECT_TRUE(started) << ReadWholeFile(errFile);
  EXPECT_EQ(status, 130u) << ReadWholeFile(errFile);
  EXPECT_EQ(ReadWholeFile(Dir() / "stdout.txt"), "");
  EXPECT_TRUE(fs::is_empty(Dir() / "out")) << "the cancelled build's folder is removed";
  EXPECT_NE(ReadWholeFile(errFile).find("The build was cancelled; its folder was removed."),
            std::string::npos)
      << ReadWholeFile(errFile);
  ExpectUserFilesUnchanged();
}

// Every Windows program carries the project's version in its version resource, as numbers
// and as texts, with its own file name.
TEST(VersionResource, EachWindowsProgramCarriesTheProjectVersion) {
  int major = 0;
  int minor = 0;
  int patch = 0;
  ASSERT_EQ(std::sscanf(ZUZ_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
  const struct {
    const char* path;
    const char* file;
  } programs[] = {{ZUZ_WINDOWS_PROGRAM, "Zuzararur.exe"},
                  {ZUZ_CONSOLE_PROGRAM, "zuzararur-cli.exe"},
                  {ZUZ_VORMTOOL_PROGRAM, "vormtool.exe"}};
  for (const auto& program : programs) {
    SCOPED_TRACE(program.file);
    const std::string path = WindowsPath(program.path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(minor, major)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, patch)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    const struct {
      const char* key;
      std::string value;
    } texts[] = {{"FileVersion", ZUZ_VERSION},
                 {"ProductVersion", ZUZ_VERSION},
                 {"OriginalFilename", program.file},
                 {"ProductName", "Quillbase Zuzararur Tool"}};
    for (const auto& text : texts) {
      char* value = nullptr;
      const std::string key = std::string("\\StringFileInfo\\040904E4\\") + text.key;
      ASSERT_TRUE(
          VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
          << text.key;
      EXPECT_EQ(std::string(value), text.value) << text.key;
    }
  }
}

}  // namespace

namespace {

// The file id of `path`: the same file keeps it, a file made anew gets another.
uint64_t FileIdOf(const fs::path& path) {
  HANDLE file =
      CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION information = {};
  const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
  }
  return known
             ? (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow
             : 0;
}

}  // namespace

// The files --log and --report name: a database, an input (in any case of its name), the
// other flag's file or a folder refuses the start with nothing written; an existing file is
// opened and cut, not made anew; the NUL device is written as it is.
TEST_F(ConsoleProgram, RefusesLogAndReportTargetsThatWouldDestroyAFile) {
  fs::create_directories(Dir() / "out");
  const struct {
    const char* arguments;
    const char* reason;
  } refused[] = {
      {"--log Sales.qb5 Stock.qb5 Customers.qb5 ..\\options.txt", "is a database"},
      {"--report ..\\options.txt ..\\options.txt", "names an input"},
      {"--report STOCK.QB5 Stock.qb5 ..\\options.txt", "names an input"},
      {"--log x.log --report X.LOG ..\\options.txt", "name one file"},
      {"--log ..\\out ..\\options.txt", "is a folder"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.arguments);
    const ConsoleRun run = Run(c.arguments);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 2u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Dir() / "data" / "x.log"));
    EXPECT_FALSE(fs::exists(Dir() / "tool" / "Error Log.txt")) << "no log either";
    EXPECT_TRUE(fs::is_empty(Dir() / "out"));
  }
  ExpectUserFilesUnchanged();

  WriteWholeFile((Dir() / "data" / "old.log").string(), std::string(3000, '#'));
  const uint64_t id = FileIdOf(Dir() / "data" / "old.log");
  ConsoleRun run = Run("--log old.log ..\\options.txt");
  EXPECT_EQ(run.status, 0u) << run.err;
  const std::string log = ReadWholeFile(Dir() / "data" / "old.log");
  EXPECT_EQ(log.find('#'), std::string::npos) << "the older bytes are cut";
  EXPECT_NE(log.find("Error Log Stopped."), std::string::npos) << log;
  EXPECT_EQ(FileIdOf(Dir() / "data" / "old.log"), id) << "the same file, not one made anew";

  fs::remove_all(Dir() / "out");
  fs::create_directories(Dir() / "out");
  run = Run("--log NUL ..\\options.txt");
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.err.find("cannot be made"), std::string::npos) << run.err;
}
