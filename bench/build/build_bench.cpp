// Builds a generated solution of N files of M megabytes each (rename and runtime on) with
// the minimum phase times switched off through the build's clock, and in the same run copies
// the same files with `dd bs=16000` (the copy loop's own block size, so the limit of that
// loop) and with `cp -r` (the kernel's own copy). Reports each phase and the ratios.
//
// Usage: [ROUNDS=3] build_bench [files=20] [megabytes=50] [scaling megabytes, comma-separated]
// With a third argument the update phase is also timed at those sizes, to show how its cost
// grows with the files. Everything lives in a mkdtemp folder under $TMPDIR (or /tmp).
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

#include "builder/build_clock.h"
#include "builder/build_driver.h"
#include "builder/build_state.h"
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

BuildTimes RunBuild(const fs::path& root, const std::vector<std::string>& names, bool runtime) {
  const fs::path tool = root / "tool";
  const fs::path out = root / "out";
  fs::remove_all(out);
  fs::create_directories(tool);
  fs::create_directories(out);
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
  double dd = 1e9, cp = 1e9;
  BuildTimes build;
  build.total = 1e9;
  for (int round = 0; round < rounds; ++round) {
    settle();
    fs::create_directories(root / "dd");
    dd = std::min(dd, Run(ddCommand));
    settle();
    cp = std::min(cp, Run("cp -r '" + data + "' '" + (root / "cp").string() + "'"));
    settle();
    const BuildTimes t = RunBuild(root, names, true);
    if (t.total < build.total) {
      build = t;
    }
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
