// Builds a generated solution of N files of M megabytes each (rename and runtime on) with
// the minimum phase times switched off through the build's clock, and in the same run copies
// the same files with `dd bs=16000` (the copy loop's own block size, so the limit of that
// loop) and with `cp -r` (the kernel's own copy). Reports each phase and the ratios.
//
// Usage: [ROUNDS=3] build_bench [files=20] [megabytes=50] [scaling megabytes, comma-separated]
// With a third argument the update phase is also timed at those sizes, to show how its cost
// grows with the files. Everything lives in a mkdtemp folder under $TMPDIR (or /tmp).
//
// Each round also times the update phase's floor: every block of the copies read and
// written back in place, 1 KiB at a time. For scripts, each round prints
//   figure build  BUILD_SECONDS CP_SECONDS
//   figure copy   COPY_PHASE_SECONDS DD_SECONDS
//   figure update UPDATE_PHASE_SECONDS FLOOR_SECONDS
// and, when the tool `zuzararur` lies beside this program, one unattended build by it of the
// same solution gives its peak memory: "peak-rss-kb N".
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "builder/driver/build_clock.h"
#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "engine/vorm.h"
#include "sample/generated_solution.h"
#include "services/program_folder.h"
#include "services/user_message.h"
#include "shell/startup.h"
#include "solution/solution_state.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

uint32_t FastClock() {
  static uint32_t now = 0;
  now += 1000;
  return now;
}

std::map<int16_t, Clock::time_point> phaseStarts;
void NotePhase(int16_t phase) {
  if (phaseStarts.find(phase) == phaseStarts.end()) {
    phaseStarts[phase] = Clock::now();
  }
}

void QuietMessages(void*, const UserMessage& message) {
  std::fprintf(stderr, "message: %s\n", message.text);
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double Run(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "build_bench: failed: %s\n", command.c_str());
  }
  return Seconds(start, Clock::now());
}

// One database of about `megabytes`, copied to every file name (see generated_solution.h).
std::vector<std::string> MakeFiles(const fs::path& data, int files, int megabytes) {
  // A 200-byte record takes about a quarter of a block; the middle half is deleted again,
  // which frees its blocks but leaves the file its size.
  const int32_t records = megabytes * 1024 * 4 + 1;
  if (!InitCachePart1() || !InitVORM(20) || !InitCachePart2()) {
    return {};
  }
  std::vector<std::string> names;
  const std::string error = MakeCopiedSolution(data.string(), files, records, &names);
  DisposeVORM();
  DisposeCache();
  if (!error.empty()) {
    std::fprintf(stderr, "build_bench: %s\n", error.c_str());
    return {};
  }
  return names;
}

struct BuildTimes {
  double total = 0, check = 0, copy = 0, update = 0, runtime = 0, verify = 0;
  bool built = false;
};

// The options file of the benchmark's builds: rename on, and a runtime when asked.
std::string WriteOptions(const fs::path& root, const std::vector<std::string>& names,
                         bool runtime) {
  const fs::path out = root / "out";
  std::string text = "Version=1\r\n";
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "Primary File=" : "Secondary File=") + (root / "data" / names[i]).string() +
            "\r\n";
    text += "Renamed File=Renamed" + std::to_string(i) + ".qb5\r\n";
  }
  if (runtime) {
    text += "Binding Key=908172\r\nExtension=USR\r\n";
  }
  text += "Solution Location=" + out.string() + "/\r\nAuto=1\r\n";
  const std::string options = (root / "options.txt").string();
  std::ofstream(options, std::ios::binary) << text;
  return options;
}

BuildTimes RunBuild(const fs::path& root, const std::vector<std::string>& names, bool runtime) {
  const fs::path tool = root / "tool";
  const fs::path out = root / "out";
  fs::remove_all(out);
  fs::create_directories(tool);
  fs::create_directories(out);
  const std::string options = WriteOptions(root, names, runtime);

  const std::string toolFolder = tool.string() + "/";
  SetProgramFolderForTesting(toolFolder.c_str());
  SetUserMessageSink(QuietMessages, nullptr);
  SetBuildClock(FastClock);
  Build().phaseObserver = NotePhase;
  phaseStarts.clear();
  const char* arguments[] = {options.c_str()};
  CommandLine commandLine;
  commandLine.argumentCount = 1;
  commandLine.arguments = arguments;
  const auto start = Clock::now();
  BuildTimes times;
  if (InitApplication(nullptr, commandLine)) {
    const auto end = Clock::now();
    times.built = Solution().unattendedBuildResult == kFinishBuilt;
    times.total = Seconds(start, end);
    const auto at = [&](int16_t phase, Clock::time_point fallback) {
      const auto found = phaseStarts.find(phase);
      return found == phaseStarts.end() ? fallback : found->second;
    };
    const auto verifyStart = at(23, end);
    const auto copyStart = at(2, end), updateStart = at(3, end), runtimeStart = at(4, verifyStart);
    times.check = Seconds(start, copyStart);
    times.copy = Seconds(copyStart, updateStart);
    times.update = Seconds(updateStart, runtime ? runtimeStart : verifyStart);
    times.runtime = runtime ? Seconds(runtimeStart, verifyStart) : 0;
    times.verify = Seconds(verifyStart, end);
    DisposeApplication();
  }
  Build().phaseObserver = nullptr;
  SetBuildClock(nullptr);
  SetUserMessageSink(nullptr, nullptr);
  SetProgramFolderForTesting(nullptr);
  return times;
}

// The floor of the update phase: each copy's blocks read and written back in place, 1 KiB
// at a time, with one positioned transfer each way.
double MoveBlocks(const fs::path& folder) {
  const auto start = Clock::now();
  char block[1024];
  for (const auto& entry : fs::directory_iterator(folder)) {
    const int fd = open(entry.path().c_str(), O_RDWR);
    if (fd < 0) {
      continue;
    }
    for (off_t at = 0; pread(fd, block, sizeof block, at) == sizeof block; at += sizeof block) {
      if (pwrite(fd, block, sizeof block, at) != sizeof block) {
        break;
      }
    }
    close(fd);
  }
  return Seconds(start, Clock::now());
}

// One unattended build by the tool beside this program, run from a copy of it (it writes its
// log and options file beside itself); its peak resident memory in KiB, or -1.
long ToolPeakMemory(const fs::path& self, const fs::path& root,
                    const std::vector<std::string>& names) {
  const fs::path tool = self.parent_path() / "zuzararur";
  std::error_code error;
  if (!fs::exists(tool, error)) {
    return -1;
  }
  const fs::path folder = root / "tool-copy";
  fs::create_directories(folder);
  fs::copy_file(tool, folder / "zuzararur", fs::copy_options::overwrite_existing, error);
  fs::remove_all(root / "out");
  fs::create_directories(root / "out");
  const std::string options = WriteOptions(root, names, true);
  const std::string program = (folder / "zuzararur").string();
  const std::string config = (root / "config").string();
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), options.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 20;
  const int megabytes = argc > 2 ? std::atoi(argv[2]) : 50;
  const int rounds =
      std::max(1, std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 3);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zuz-build-bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return 2;
  }
  const fs::path root = pattern;
  // The tool's progress lines would cost as much to print as to time; they go nowhere.
  std::fflush(stderr);
  const std::vector<std::string> names = MakeFiles(root / "data", files, megabytes);
  if (names.empty()) {
    fs::remove_all(root);
    return 2;
  }
  const double bytes = static_cast<double>(fs::file_size(root / "data" / names[0])) * files;
  std::printf("solution: %d files of %.1f MB (%.0f MB in all)\n", files,
              static_cast<double>(fs::file_size(root / "data" / names[0])) / 1e6, bytes / 1e6);

  // Every measurement starts from the same state: the sources in the page cache, earlier
  // outputs deleted and nothing dirty waiting to be written back (sync, not timed), so that
  // no copy pays for the write-back of the one before it.
  const std::string data = (root / "data").string();
  const std::string ddOut = (root / "dd").string();
  const std::string ddCommand = "set -e; for f in '" + data + "'/*.qb5; do dd if=\"$f\" of='" +
                                ddOut + "'/\"$(basename \"$f\")\" bs=16000 status=none; done";
  const auto settle = [&] {
    fs::remove_all(root / "dd");
    fs::remove_all(root / "cp");
    fs::remove_all(root / "out");
    Run("sync");
  };
  // The machine may be shared: each figure is the best of `rounds`, the three measured in
  // turn within each round.
  double dd = 1e9, cp = 1e9, floor = 1e9;
  BuildTimes build;
  build.total = 1e9;
  for (int round = 0; round < rounds; ++round) {
    settle();
    fs::create_directories(root / "dd");
    const double ddRound = Run(ddCommand);
    dd = std::min(dd, ddRound);
    const double floorRound = MoveBlocks(root / "dd");
    floor = std::min(floor, floorRound);
    settle();
    const double cpRound = Run("cp -r '" + data + "' '" + (root / "cp").string() + "'");
    cp = std::min(cp, cpRound);
    settle();
    const BuildTimes t = RunBuild(root, names, true);
    if (t.total < build.total) {
      build = t;
    }
    std::printf("figure build %.6f %.6f\n", t.total, cpRound);
    std::printf("figure copy %.6f %.6f\n", t.copy, ddRound);
    std::printf("figure update %.6f %.6f\n", t.update, floorRound);
    std::fflush(stdout);
  }
  if (!build.built) {
    std::fprintf(stderr, "build_bench: the build failed\n");
  }
  std::printf("dd bs=16000            %7.3f s\n", dd);
  std::printf("cp -r                  %7.3f s\n", cp);
  std::printf("build, opening check   %7.3f s\n", build.check);
  std::printf("build, copy phase      %7.3f s   %.2fx dd\n", build.copy, build.copy / dd);
  std::printf("build, update phase    %7.3f s   %.1f MB/s\n", build.update,
              bytes / 1e6 / build.update);
  std::printf("build, runtime engine  %7.3f s\n", build.runtime);
  std::printf("build, verification    %7.3f s   %.1f%% of the build\n", build.verify,
              100.0 * build.verify / build.total);
  std::printf("build, whole           %7.3f s   %.2fx cp -r\n", build.total, build.total / cp);
  std::printf("update floor (1 KiB)   %7.3f s   update phase %.2fx it\n", floor,
              build.update / floor);
  settle();
  std::error_code self;
  const fs::path program = fs::read_symlink("/proc/self/exe", self);
  std::printf("peak-rss-kb %ld\n",
              ToolPeakMemory(self ? fs::absolute(argv[0]) : program, root, names));

  if (argc > 3) {
    std::printf("update phase by file size (%d files):\n", files);
    std::string list = argv[3];
    for (size_t at = 0; at <= list.size();) {
      const size_t comma = std::min(list.find(',', at), list.size());
      const int size = std::atoi(list.substr(at, comma - at).c_str());
      at = comma + 1;
      if (size <= 0) {
        continue;
      }
      fs::remove_all(root / "data");
      const std::vector<std::string> scaled = MakeFiles(root / "data", files, size);
      const BuildTimes t = RunBuild(root, scaled, false);
      const double mb = static_cast<double>(fs::file_size(root / "data" / scaled[0])) / 1e6;
      std::printf("  %6.1f MB per file: update %7.3f s, %.3f s per MB per file\n", mb, t.update,
                  t.update / mb / files);
    }
  }
  fs::remove_all(root);
  return build.built ? 0 : 1;
}
