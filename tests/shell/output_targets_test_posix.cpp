// The files --log and --report name are the user's: a target that would destroy an input,
// the other flag's file, a folder or a database refuses the run before anything is written;
// an accepted target is opened where it is (a link written through, a device, a FIFO or the
// file a standard stream goes to written as it is); and the usual log that another run holds
// is said to be missing, with the way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "common/app_test_env.h"
#include "headless_run.h"

namespace {

namespace fs = std::filesystem;

// Every entry below `root` with its kind and bytes, to show that a run changed nothing.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    if (item.is_symlink()) {
      tree[name] = "link to " + fs::read_symlink(item.path()).string();
    } else if (item.is_regular_file()) {
      tree[name] = ReadWholeFile(item.path());
    } else {
      tree[name] = "kind " + std::to_string(static_cast<int>(item.status().type()));
    }
  }
  return tree;
}

ino_t InodeOf(const fs::path& path) {
  struct stat info = {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

// What a FIFO's reader gets until its writer closes it, without waiting for ever when no
// writer ever comes (a program that replaced the FIFO by a file).
std::string ReadFifo(const fs::path& fifo, std::chrono::seconds limit) {
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::string text;
  if (fd < 0) {
    return text;
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  bool opened = false;  // a writer has come: an end of file is then the end
  while (std::chrono::steady_clock::now() < end) {
    struct pollfd input = {fd, POLLIN, 0};
    poll(&input, 1, 20);
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      opened = true;
    } else if (got == 0 && opened) {
      break;
    } else if (got == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  close(fd);
  return text;
}

}  // namespace

class OutputTargets : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    program_ = Dir() / "tool" / "zuzararur";
    fs::copy_file(ZUZ_PROGRAM_PATH, program_);
    MakeDatabase("Sales.qb5");
    MakeDatabase("Stock.qb5");
    MakeDatabase("Other.qb5");
    fs::create_directories(Dir() / "out");
    WriteData("opts.txt", "Primary File=" + DataPath("Sales.qb5") +
                              "\r\nSecondary File=" + DataPath("Stock.qb5") +
                              "\r\nSolution Location=" + (Dir() / "out").string() +
                              "\r\nAuto=1\r\n");
  }

  // Runs in the test's folder, so that "data/Sales.qb5" is a relative name.
  HeadlessRun Run(const std::vector<std::string>& arguments) {
    const fs::path before = fs::current_path();
    fs::current_path(Dir());
    HeadlessRun run = RunHeadless(program_, arguments, Dir() / "stderr.txt");
    fs::current_path(before);
    return run;
  }

  fs::path program_;
};

TEST_F(OutputTargets, ATargetThatWouldDestroyAFileRefusesTheRunAndNothingIsWritten) {
  fs::create_symlink(DataPath("Sales.qb5"), DataPath("link.qb5"));
  fs::create_hard_link(DataPath("opts.txt"), DataPath("same-opts.txt"));
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      // --log taken for a switch: the primary file, taken for the log's name, would become
      // the log.
      {{"--log", "data/Sales.qb5", "data/Stock.qb5", "data/opts.txt"}, "is a database"},
      // A dry run writes none of the user's files, its report neither: Stock is the options
      // file's database, a database by its header.
      {{"--dry-run", "--report", "data/Stock.qb5", "data/opts.txt"}, "is a database"},
      {{"--report", "data/opts.txt", "data/opts.txt"}, "names an input"},
      {{"--report", "data/same-opts.txt", "data/opts.txt"}, "names an input"},  // a hard link
      {{"--log", "data/link.qb5", "data/Sales.qb5", "data/opts.txt"}, "names an input"},
      {{"--log=" + DataPath("Sales.qb5"), "data/Sales.qb5", "data/opts.txt"}, "names an input"},
      {{"--log", "data/Other.qb5", "data/opts.txt"}, "is a database"},
      {{"--log", "x.log", "--report", "./x.log", "data/opts.txt"}, "name one file"},
      {{"--log", "data", "data/opts.txt"}, "is a folder"},
      {{"--report", "data/new folder/", "data/opts.txt"}, "is a folder"},
      // Even the report of a command line the program cannot use.
      {{"--report", "data/Sales.qb5", "--bogus", "data/Sales.qb5"}, "names an input"},
  };
  const auto before = TreeOf(Dir() / "data");
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) {
      line += a + " ";
    }
    const HeadlessRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2) << line << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << line << run.err;
    EXPECT_NE(run.err.find("nothing was started"), std::string::npos) << line << run.err;
    EXPECT_EQ(TreeOf(Dir() / "data"), before) << line;
    EXPECT_FALSE(fs::exists(Dir() / "x.log")) << line;
    EXPECT_FALSE(fs::exists(Dir() / "tool" / "Error Log.txt")) << line << ": no log either";
    EXPECT_TRUE(fs::is_empty(Dir() / "out")) << line;
  }
}

// The log's file is opened and cut: a link stays a link and the file behind it keeps its
// other names; a FIFO and a device stay what they are and get the log.
TEST_F(OutputTargets, TheLogIsWrittenThroughLinksAndIntoPipesAndDevices) {
  WriteData("real.log", std::string(5000, '#'));
  fs::create_hard_link(DataPath("real.log"), DataPath("other-name.log"));
  fs::create_symlink(DataPath("real.log"), DataPath("link.log"));
  const ino_t inode = InodeOf(DataPath("real.log"));
  HeadlessRun run = Run({"--log", "data/link.log", "data/opts.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(DataPath("link.log")));
  EXPECT_EQ(InodeOf(DataPath("real.log")), inode);
  const std::string log = ReadWholeFile(DataPath("other-name.log"));
  EXPECT_NE(log.find("Error Log Started."), std::string::npos) << log;
  EXPECT_NE(log.find("Error Log Stopped."), std::string::npos) << log;
  EXPECT_EQ(log.find('#'), std::string::npos) << "the older bytes are cut";

  ASSERT_EQ(mkfifo(DataPath("fifo").c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = ReadFifo(DataPath("fifo"), std::chrono::seconds(20)); });
  run = Run({"--log", "data/fifo", "data/opts.txt"});
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(DataPath("fifo")).type(), fs::file_type::fifo);
  EXPECT_NE(piped.find("Error Log Stopped."), std::string::npos) << piped;

  // A device node of the test's own (the null device), so that no file of the machine is
  // at stake; where nodes cannot be made, the machine's null device.
  std::string device = DataPath("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    if (geteuid() == 0) {
      GTEST_SKIP() << "no device node can be made here";
    }
    device = "/dev/null";
  }
  run = Run({"--log", device, "--report", device, "data/opts.txt"});
  EXPECT_EQ(run.status, 0) << "both flags may name one device: " << run.err;
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
}

// The report sent to standard error, with standard error in a file: the report comes after
// the lines the run wrote there, which stay. The same through a link of the test's own to
// the process's standard error.
TEST_F(OutputTargets, AReportToStandardErrorFollowsWhatTheStreamHolds) {
  fs::create_symlink("/proc/self/fd/2", DataPath("err"));
  for (const std::string& target : {std::string("/dev/stderr"), DataPath("err")}) {
    const HeadlessRun run = Run({"--report", target, "data/opts.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t progress = run.err.find("Creating solution folder...");
    const size_t report = run.err.find("\"kind\": \"build\"");
    EXPECT_NE(progress, std::string::npos) << target << ": " << run.err;
    EXPECT_NE(report, std::string::npos) << target << ": " << run.err;
    EXPECT_LT(progress, report) << target;
    EXPECT_TRUE(fs::is_symlink(DataPath("err"))) << target;
  }
}

// The usual log held by another run (as a build holds it open): this run keeps none, says so
// with the reason and --log, and its report records it; the other run's log is untouched.
TEST_F(OutputTargets, AUsualLogAnotherRunHoldsIsSaidToBeMissing) {
  const fs::path held = Dir() / "tool" / "Error Log.txt";
  WriteWholeFile(held, "the other run's log");
  const int holder = open(held.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const HeadlessRun run = Run({"--report", "r.json", "data/opts.txt"});
  close(holder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("zuzararur: the error log cannot be made at \"" + held.string() +
                         "\": the log of an earlier run cannot be removed: another program "
                         "holds it open"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("(--log FILE puts it elsewhere)"), std::string::npos) << run.err;
  EXPECT_EQ(ReadWholeFile(held), "the other run's log");
  const nlohmann::json report =
      nlohmann::json::parse(ReadWholeFile(Dir() / "r.json"), nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_TRUE(report["log"]["path"].is_null());
  ASSERT_TRUE(report["log"].contains("problem") && report["log"]["problem"].is_string())
      << report["log"].dump();
  EXPECT_NE(report["log"]["problem"].get<std::string>().find("holds it open"), std::string::npos);
}
