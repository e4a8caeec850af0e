// The build driver's small pieces: temporary names, the progress bar's arithmetic, the
// wait over a clock that wraps, the error message, the native cancel by signals, and a copy
// of a database whose size is an exact multiple of the copy block.
#include <csignal>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#endif

#include "build_steps_env.h"
#include "builder/copy_phase.h"
#include "builder/driver/build_clock.h"
#include "builder/driver/build_driver.h"
#include "builder/progress/build_progress.h"
#include "builder/progress/cancel_check.h"
#include "builder/runtime/runtime_writer.h"
#include "services/user_message.h"

namespace {

class BuildDriver : public BuildStepTest {};

TEST_F(BuildDriver, TemporaryNamesCarryTheIndexInEightDigits) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "x00000000"}, {12, "x00000012"}, {12345678, "x12345678"}};
  for (const auto& [index, expected] : cases) {
    FileSpec spec{};
    TemporaryFileName(index, &spec);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), expected);
  }
}

TEST_F(BuildDriver, TheBarSplitsItsRangeBetweenThePhases) {
  ASSERT_EQ(AppendSolutionFile((folder_ + "A.qb5").c_str()), kNoErr);
  ASSERT_EQ(AppendSolutionFile((folder_ + "B.qb5").c_str()), kNoErr);
  EXPECT_EQ(BuildProgressPosition(kBuildProgressCopy, 1), 25);
  EXPECT_EQ(BuildProgressPosition(kBuildProgressCopy, 2), 50);
  EXPECT_EQ(BuildProgressPosition(kBuildProgressUpdate, 1), 75);
  EXPECT_EQ(BuildProgressPosition(kBuildProgressUpdate, 2), 100);
  Solution().createRuntime = 1;
  EXPECT_EQ(BuildProgressPosition(kBuildProgressCopy, 2), 20);
  EXPECT_EQ(BuildProgressPosition(kBuildProgressUpdate, 1), 30);
  EXPECT_EQ(BuildProgressPosition(kBuildProgressRuntime, 31), 80);
}

uint32_t fakeNow = 0;
int clockReads = 0;
uint32_t SteppingClock() {
  ++clockReads;
  fakeNow += 100;
  return fakeNow;
}

TEST_F(BuildDriver, AWaitAcrossTheClocksWrapLastsItsFullTime) {
  SetBuildClock(SteppingClock);
  fakeNow = 0xFFFFFF00u;
  clockReads = 0;
  WaitUntil(0xFFFFFF00u, 1000);
  SetBuildClock(nullptr);
  EXPECT_EQ(clockReads, 10);
  EXPECT_EQ(fakeNow, 0xFFFFFF00u + 1000u);
}

std::vector<std::string> shown;
void KeepMessage(void*, const UserMessage& message) {
  shown.push_back(std::string(message.caption) + "|" + message.text);
}

TEST_F(BuildDriver, TheErrorMessageGivesPhaseCodeAndMeaning) {
  shown.clear();
  SetUserMessageSink(KeepMessage, nullptr);
  Build().phase = 2;
  ShowBuildError(nullptr, kErrEndOfFile);
  Build().phase = 0;
  ShowBuildError(nullptr, kErrBadName);
  ShowBuildError(nullptr, 12345);
  SetUserMessageSink(nullptr, nullptr);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0],
            "Caution|The solution could not be created. (Phase 2, error -39: a file ended "
            "before all its data could be read or written)");
  EXPECT_EQ(shown[1].rfind("Caution|The pathname of a solution file is too long. (Phase 0, error "
                           "-37: a file name or path is too long)",
                           0),
            0u)
      << shown[1];
  EXPECT_EQ(shown[2], "Caution|The solution could not be created. (Phase 0, error 12345)");
}

#ifndef _WIN32
// Ctrl+C, kill or timeout, and a terminal that goes away all cancel the build.
TEST_F(BuildDriver, EachStopSignalCancelsOnce) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ArmCancelCheck();
    EXPECT_FALSE(CancelRequested());
    std::raise(signal);
    EXPECT_TRUE(CancelRequested());
    EXPECT_FALSE(CancelRequested()) << "answered once, like an Escape taken from the queue";
    DisarmCancelCheck();
  }
}

// A signal the process was started ignoring (nohup, a background job) stays ignored during
// the build, and each signal's own action is back once the build is over.
TEST_F(BuildDriver, TheSignalsActionsAreKeptAndPutBack) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved;
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &saved), 0);
  ArmCancelCheck();
  std::raise(SIGHUP);
  EXPECT_FALSE(CancelRequested());
  DisarmCancelCheck();
  struct sigaction after;
  sigaction(SIGHUP, &saved, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// An Escape typed on a terminal standard input (here the far end of a pseudo-terminal that
// stands in for it) cancels; other keys typed before it are taken and dropped.
TEST_F(BuildDriver, AnEscapeOnTheTerminalCancels) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const int savedInput = dup(STDIN_FILENO);
  ASSERT_EQ(dup2(terminal, STDIN_FILENO), STDIN_FILENO);

  ArmCancelCheck();
  EXPECT_FALSE(CancelRequested());
  ASSERT_EQ(write(master, "ab", 2), 2);
  usleep(20000);
  EXPECT_FALSE(CancelRequested()) << "other keys do not cancel";
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  usleep(20000);
  EXPECT_TRUE(CancelRequested());
  DisarmCancelCheck();

  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  close(terminal);
  close(master);
}
#endif

TEST_F(BuildDriver, ADatabaseOfWholeCopyBlocksIsCopiedCompletely) {
  CreateDatabase("Whole.qb5");
  Put({9, 9}, "content");
  CloseDatabase();
  // 64 copy blocks are exactly 1000 database blocks: the file is padded to that size.
  const std::filesystem::path source = dir_ / "Whole.qb5";
  std::filesystem::resize_file(source, 64 * kCopyBlockSize);
  std::filesystem::create_directories(dir_ / "out");
  ASSERT_EQ(AppendSolutionFile(source.string().c_str()), kNoErr);
  std::snprintf(Build().folder.directory, sizeof Build().folder.directory, "%s%c",
                (dir_ / "out").string().c_str(), kPathSeparator);
  ASSERT_EQ(CopySolutionFile(0), kNoErr);
  const std::filesystem::path copy = dir_ / "out" / "x00000000";
  ASSERT_EQ(std::filesystem::file_size(copy), 64u * kCopyBlockSize);
  std::ifstream a(source, std::ios::binary), b(copy, std::ios::binary);
  std::string x(64 * kCopyBlockSize, '\0'), y(64 * kCopyBlockSize, '\0');
  a.read(x.data(), static_cast<std::streamsize>(x.size()));
  b.read(y.data(), static_cast<std::streamsize>(y.size()));
  EXPECT_TRUE(x == y);
}

}  // namespace
