// The headless program, run from a temporary copy so that its log and options file land in a
// folder of the test's own, with its settings pointed there too.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/app_test_env.h"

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
  const std::string log = ReadWholeFile((Dir() / "tool" / "Error Log.txt").string());
  EXPECT_NE(log.find("\tError Log Started.\r\n"), std::string::npos);
  EXPECT_NE(log.find("\tError Log Stopped.\r\n"), std::string::npos);
}

// The exit status of an unattended build. A location below a plain file is no folder: the
// start fails and nothing is created.
TEST_F(HeadlessProgram, AnUnattendedBuildExitsWithZeroWhenBuiltAndTwoWhenItCannotStart) {
  const std::string a = MakeDatabase("A.qb5");
  std::filesystem::create_directories(DataPath("out"));
  const std::string built =
      WriteData("built.txt", "Solution Location=" + DataPath("out") + "\r\nAuto=1");
  ProgramRun run = RunProgram({a, built});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(std::filesystem::exists(Dir() / "data" / "out" / "A Solution Folder"));

  const std::string plain = WriteData("plain", "");
  const std::string failed = WriteData("failed.txt", "Solution Location=" + plain + "\r\nAuto=1");
  run = RunProgram({a, failed});
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("Caution: The solution location \"" + plain + "/\" cannot be used"),
            std::string::npos)
      << run.out;
}

TEST_F(HeadlessProgram, AMissingFileIsNamedWithItsReasonAndTheStartFails) {
  const ProgramRun run = RunProgram({DataPath("Missing.qb5")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("Caution: \"" + DataPath("Missing.qb5") +
                         "\" cannot be used: it does not exist."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Files:"), std::string::npos) << "a failed start describes nothing";
}

// Ctrl-C during the build: the folder is removed and the status is 130. The headless build
// keeps no display waits, so it is held up instead by its own progress lines: they go to a
// pipe of one page that is not read while the signal is sent, and the copy phase of this
// many files writes more than a page. Only the first line, written before the signal's
// handler is in place, fits before the build is underway.
TEST_F(HeadlessProgram, ACancelledBuildExitsWith130AndLeavesNothing) {
  std::vector<std::string> arguments;
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Database number %03d.qb5", i);
    arguments.push_back(MakeDatabase(name));
  }
  std::filesystem::create_directories(DataPath("out"));
  arguments.push_back(
      WriteData("built.txt", "Solution Location=" + DataPath("out") + "\r\nAuto=1"));
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(fcntl(output[0], F_SETPIPE_SZ, 4096), 4096);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(output[1], STDERR_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    std::vector<char*> argv = {const_cast<char*>(program_.c_str())};
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }
  close(output[1]);
  std::string seen;
  char buffer[256];
  ssize_t n = 0;
  while (seen.find("Creating solution folder...") == std::string::npos &&
         (n = read(output[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, static_cast<size_t>(n));
  }
  usleep(300 * 1000);
  kill(child, SIGINT);
  while ((n = read(output[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << seen;
  EXPECT_EQ(WEXITSTATUS(status), 130) << seen;
  EXPECT_TRUE(std::filesystem::is_empty(DataPath("out"))) << seen;
  size_t copied = 0;
  for (size_t at = seen.find("] copying "); at != std::string::npos;
       at = seen.find("] copying ", at + 1)) {
    ++copied;
  }
  EXPECT_LT(copied, arguments.size() - 1) << "cancelled while copying";
}
