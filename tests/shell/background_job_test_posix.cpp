// The headless program started as a background job of an interactive terminal's session
// ("zuzararur ... &"), its output redirected: the build runs to its end instead of being
// stopped by the terminal ("Stopped (tty output)"), and leaves the terminal's mode alone.
// The terminal is a pseudo-terminal of the test's own (forkpty), whose session leader
// stands for the shell in the foreground.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/app_test_env.h"
#include "common/background_job_posix.h"

namespace {

namespace fs = std::filesystem;

// The session leader's exit status: what became of the job.
enum JobEnd : int { kBuilt = 0, kFailed = 1, kStopped = 3, kModeChanged = 4, kNoEnd = 5 };

}  // namespace

class BackgroundJob : public AppTest {};

TEST_F(BackgroundJob, ABuildInTheBackgroundIsNotStoppedByTheTerminal) {
  const fs::path program = Dir() / "tool" / "zuzararur";
  fs::copy_file(ZUZ_PROGRAM_PATH, program);
  const std::string database = MakeDatabase("A.qb5");
  fs::create_directories(Dir() / "out");
  const std::string options =
      WriteData("opts.txt", "Solution Location=" + (Dir() / "out").string() + "\r\nAuto=1\r\n");
  const std::string out = (Dir() / "stdout.txt").string();
  const std::string err = (Dir() / "stderr.txt").string();

  int master = -1;
  const pid_t session = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(session, 0);
  if (session == 0) {
    termios before;
    tcgetattr(STDIN_FILENO, &before);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);  // a job of its own, not the terminal's foreground one
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      execl(program.c_str(), program.c_str(), database.c_str(), options.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    const BackgroundJobEnd end = AwaitBackgroundJob(job, 4000, &status);
    if (end != BackgroundJobEnd::kEnded) {
      _exit(end == BackgroundJobEnd::kStopped ? kStopped : kNoEnd);
    }
    termios after;
    tcgetattr(STDIN_FILENO, &after);
    if (after.c_lflag != before.c_lflag) {
      _exit(kModeChanged);
    }
    _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kBuilt : kFailed);
  }
  int status = 0;
  waitpid(session, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kBuilt) << "3: stopped by the terminal; 4: its mode changed\n"
                                         << ReadWholeFile(err);
  EXPECT_EQ(ReadWholeFile(out), (Dir() / "out").string() + "/A Solution Folder\n");
}
