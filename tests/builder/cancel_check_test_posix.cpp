// The native cancel check on a real terminal: a pseudo-terminal that is the controlling
// terminal of a session of the test's own (forkpty), so that its foreground group and the
// job-control stops are the system's own. Each case runs in a child, whose exit status says
// what it saw.
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "builder/progress/cancel_check.h"
#include "common/background_job_posix.h"

namespace {

// What a child answers, as its exit status.
enum ChildAnswer : int {
  kAsExpected = 0,
  kKeyCancelled = 1,  // an arrow or function key cancelled
  kEscapeMissed = 2,  // a lone Escape did not cancel
  kStopped = 3,       // stopped by the terminal (SIGTTOU, SIGTTIN)
  kModeChanged = 4,   // the terminal's mode is not what it was
  kNoAnswer = 5,      // the child did not end in time
};

// Waits for the byte `expected` on `fd` (a pipe from the parent), at most a few seconds.
bool AwaitByte(int fd, char expected) {
  char byte = 0;
  return read(fd, &byte, 1) == 1 && byte == expected;
}

// Waits until something can be read on standard input, so that the check sees all of what
// the parent wrote into the terminal in one piece.
void AwaitInput() {
  for (int i = 0; i < 200; ++i) {
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0) {
      return;
    }
    usleep(5000);
  }
}

// The child's exit status, or kNoAnswer when it does not end within a few seconds (it is
// killed then).
int AnswerOf(pid_t child) {
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : kNoAnswer;
    }
    usleep(5000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return kNoAnswer;
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace

// An arrow, a function key and Alt with a key are escape sequences, not the Escape key: only
// an Escape that nothing follows cancels, also the second of two Escapes.
TEST(TerminalCancel, OnlyALoneEscapeCancelsNotAKeysSequence) {
  int go[2];
  int done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    close(done[0]);
    ArmCancelCheck();
    if (write(done[1], "a", 1) != 1) {
      _exit(kNoAnswer);
    }
    int answer = kAsExpected;
    // Each round: the parent writes the keys, then tells the child to look.
    for (const bool cancels : {false, false, false, true, true}) {
      if (!AwaitByte(go[0], 'k')) {
        _exit(kNoAnswer);
      }
      AwaitInput();
      const bool cancelled = PlatformCancelRequested();
      if (cancelled != cancels && answer == kAsExpected) {
        answer = cancels ? kEscapeMissed : kKeyCancelled;
      }
      if (write(done[1], "d", 1) != 1) {
        _exit(kNoAnswer);
      }
    }
    DisarmCancelCheck();
    _exit(answer);
  }
  close(go[0]);
  close(done[1]);
  ASSERT_TRUE(AwaitByte(done[0], 'a'));  // the child has armed the check
  const char* rounds[] = {"\x1b[A\x1b[1;5C", "\x1bOP\x1b[15~", "\x1bx", "\x1b", "\x1b\x1b"};
  for (const char* keys : rounds) {
    ASSERT_EQ(write(master, keys, std::char_traits<char>::length(keys)),
              static_cast<ssize_t>(std::char_traits<char>::length(keys)));
    ASSERT_EQ(write(go[1], "k", 1), 1);
    ASSERT_TRUE(AwaitByte(done[0], 'd'));  // the round's keys are taken, the next can come
  }
  const int answer = AnswerOf(child);
  close(go[1]);
  close(done[0]);
  close(master);
  EXPECT_EQ(answer, kAsExpected) << "1: a key's sequence cancelled; 2: a lone Escape did not";
}

// A build started as a background job of the terminal's session (a group that is not the
// foreground one) leaves the terminal alone: not stopped by SIGTTOU for changing its mode,
// nor by SIGTTIN for reading it, and the mode unchanged; an Escape typed meanwhile belongs
// to the foreground job.
TEST(TerminalCancel, ABackgroundBuildLeavesTheTerminalAlone) {
  int master = -1;
  const pid_t session = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(session, 0);
  if (session == 0) {
    // The session's leader is the foreground job, as an interactive shell is.
    termios before;
    tcgetattr(STDIN_FILENO, &before);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      ArmCancelCheck();
      const bool cancelled = PlatformCancelRequested();
      DisarmCancelCheck();
      _exit(cancelled ? kKeyCancelled : kAsExpected);
    }
    int status = 0;
    const BackgroundJobEnd end = AwaitBackgroundJob(job, 1000, &status);
    if (end != BackgroundJobEnd::kEnded) {
      _exit(end == BackgroundJobEnd::kStopped ? kStopped : kNoAnswer);
    }
    termios after;
    tcgetattr(STDIN_FILENO, &after);
    _exit(!WIFEXITED(status)         ? kNoAnswer
          : WEXITSTATUS(status) != 0 ? WEXITSTATUS(status)
          : !SameMode(before, after) ? kModeChanged
                                     : kAsExpected);
  }
  ASSERT_EQ(write(master, "\x1b", 1), 1);  // an Escape waiting for the foreground job
  const int answer = AnswerOf(session);
  close(master);
  EXPECT_EQ(answer, kAsExpected) << "3: stopped by the terminal; 4: its mode changed";
}
