// The headless program, run from a temporary copy so that its log and options file land in a
// folder of the test's own, with its settings pointed there too.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "shell/app_test_env.h"

namespace {

struct ProgramRun {
  int status;
  std::string out;
};

}  // namespace

class HeadlessProgram : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    program_ = Dir() / "tool" / "zuzararur";
    std::filesystem::copy_file(ZUZ_PROGRAM_PATH, program_);
  }

  ProgramRun RunProgram(const std::vector<std::string>& arguments) {
    std::string command = "'" + program_.string() + "'";
    for (const std::string& a : arguments) {
      command += " '" + a + "'";
    }
    command += " 2>&1";
    ProgramRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      return run;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::filesystem::path program_;
};

TEST_F(HeadlessProgram, TakesDatabasesAndAnOptionsFileWithoutSwitches) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  const std::string options = WriteData("opts.txt", "Solution Name=Stock\r\nKiosk Mode=1\r\n");
  const ProgramRun run = RunProgram({a, b, options});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("File 1 (primary): " + a), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("File 2: " + b), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Solution Name: Stock"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Kiosk Mode: 1"), std::string::npos) << run.out;
  const std::string log = ReadFile((Dir() / "tool" / "Error Log.txt").string());
  EXPECT_NE(log.find("\tError Log Started.\r\n"), std::string::npos);
  EXPECT_NE(log.find("\tError Log Stopped.\r\n"), std::string::npos);
}

// The exit status of an unattended build; each build keeps its phases on screen for their
// minimum times, a few seconds in all.
TEST_F(HeadlessProgram, AnUnattendedBuildExitsWithZeroWhenBuiltAndOneWhenNot) {
  const std::string a = MakeDatabase("A.qb5");
  std::filesystem::create_directories(DataPath("out"));
  const std::string built =
      WriteData("built.txt", "Solution Location=" + DataPath("out") + "\r\nAuto=1");
  ProgramRun run = RunProgram({a, built});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(std::filesystem::exists(Dir() / "data" / "out" / "A Solution Folder"));

  // A location below a plain file cannot hold the solution folder.
  const std::string plain = WriteData("plain", "");
  const std::string failed = WriteData("failed.txt", "Solution Location=" + plain + "\r\nAuto=1");
  run = RunProgram({a, failed});
  EXPECT_EQ(run.status, 1) << run.out;
}

TEST_F(HeadlessProgram, AMissingFileIsReportedOnStandardErrorWithItsCaption) {
  const ProgramRun run = RunProgram({DataPath("Missing.qb5")});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Caution: \"" + DataPath("Missing.qb5") + "\" cannot be opened."),
            std::string::npos)
      << run.out;
}
