// Copies one large file in 16000-byte blocks through OSRead/OSWrite, as the build's copy
// phase does, and the same file with cp(1) in the same run, and reports both and their
// ratio. Usage: copy_loop_bench [megabytes=200] [rounds=3]. Files live in a mkdtemp
// folder under $TMPDIR (or /tmp) that is removed at the end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"

extern char** environ;

namespace {

// A 200 MiB file, 209715200 bytes, makes 13107 full blocks and a last one of 3200 bytes, so the
// default run also covers a short read.
constexpr int32_t kBlock = 16000;

// The directory must already end in a slash, which main adds. The name is stored as a counted
// string, the directory as a C string.
FileSpec SpecIn(const std::string& directory, const char* name) {
  FileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  OSSetStr(spec.name, name);
  std::snprintf(spec.directory, sizeof spec.directory, "%s", directory.c_str());
  return spec;
}

bool MakeSource(FileSpec* spec, uint64_t bytes) {
  OSHandle file = kInvalidHandle;
  if (OSCreate(spec, kCreateNormal) != kNoErr || OSOpen(spec, &file, kOpenReadWrite) != kNoErr) {
    return false;
  }
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) {
    // Varied bytes instead of zeros: index 1 gives 2654435761 >> 13 = 324027, whose low byte is
    // 187.
    block[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  bool ok = true;
  for (uint64_t done = 0; ok && done < bytes; done += block.size()) {
    // The last piece is cut to what is left. Position -1 is passed every time, so each write has
    // to continue where the one before ended.
    const auto piece = static_cast<int32_t>(std::min<uint64_t>(block.size(), bytes - done));
    ok = OSWrite(file, block.data(), piece, -1) == kNoErr;
  }
  // The close stands first so that it runs even after a failed write, and its own failure counts
  // too.
  return OSClose(file) == kNoErr && ok;
}

// The copy loop of the build: read 16000 bytes, write what came, stop at end of file.
OSErr CopyThroughLayer(FileSpec* from, FileSpec* to) {
  OSHandle source = kInvalidHandle;
  OSHandle target = kInvalidHandle;
  OSErr result = OSOpen(from, &source, kOpenReadOnly);
  if (result == kNoErr) {
    result = OSCreate(to, kCreateNormal);
  }
  if (result == kNoErr) {
    result = OSOpen(to, &target, kOpenReadWrite);
  }
  std::vector<char> buffer(kBlock);
  while (result == kNoErr) {
    int32_t count = kBlock;
    const OSErr read = OSRead(source, buffer.data(), &count, -1);
    if (count > 0 && (read == kNoErr || read == kErrEndOfFile)) {
      result = OSWrite(target, buffer.data(), count, -1);
    }
    if (read != kNoErr) {
      break;
    }
  }
  if (target != kInvalidHandle) {
    (void)OSClose(target);  // the sizes are checked after the copies
  }
  if (source != kInvalidHandle) {
    (void)OSClose(source);  // a file only read: its close loses nothing
  }
  return result;
}

bool CopyWithCp(const std::string& from, const std::string& to) {
  std::string program = "cp";
  std::vector<char*> argv = {program.data(), const_cast<char*>(from.c_str()),
                             const_cast<char*>(to.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  // Waiting for the child puts the whole copy inside the measured time. Death by a signal counts
  // as failure, as does a nonzero exit code.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The copy is called before the old flag is looked at, so it runs in any case, while an earlier
// failure stays recorded in ok.
template <typename Copy>
double Seconds(Copy copy, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = copy() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with an
// even number of values the upper middle one is taken, index 2 of 4.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (megabytes <= 0 || megabytes > 4000 || rounds <= 0) {
    std::fprintf(stderr, "usage: copy_loop_bench [megabytes=200] [rounds=3]\n");
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/copybench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string folder = pattern + "/";
  FileSpec source = SpecIn(folder, "source.qb5");
  FileSpec layerCopy = SpecIn(folder, "layer-copy.qb5");
  FileSpec cpCopy = SpecIn(folder, "cp-copy.qb5");
  const uint64_t bytes = static_cast<uint64_t>(megabytes) << 20;

  bool ok = MakeSource(&source, bytes);
  std::vector<double> layerTimes, cpTimes;
  for (int round = 0; ok && round < rounds; ++round) {
    (void)OSDelete(&layerCopy);  // absent before the first round
    (void)OSDelete(&cpCopy);     // absent before the first round
    layerTimes.push_back(
        Seconds([&] { return CopyThroughLayer(&source, &layerCopy) == kNoErr; }, &ok));
    cpTimes.push_back(
        Seconds([&] { return CopyWithCp(folder + "source.qb5", folder + "cp-copy.qb5"); }, &ok));
  }
  uint32_t layerSize = 0, cpSize = 0;
  ok = ok && OSGetFileSize(&layerCopy, &layerSize) == kNoErr &&
       OSGetFileSize(&cpCopy, &cpSize) == kNoErr && layerSize == bytes && cpSize == bytes;
  (void)OSDelete(&source);     // the bench's own temporary files: a left-over
  (void)OSDelete(&layerCopy);  // changes no figure the bench gives
  (void)OSDelete(&cpCopy);
  rmdir(pattern.c_str());
  if (!ok) {
    std::fprintf(stderr, "copy_loop_bench: a copy failed\n");
    return 1;
  }
  const double layer = Median(layerTimes), cp = Median(cpTimes);
  const double mib = static_cast<double>(megabytes);
  std::printf("file: %ld MiB, blocks of %d bytes, %d rounds (median)\n", megabytes, kBlock, rounds);
  std::printf("OSRead/OSWrite copy: %.3f s (%.0f MiB/s)\n", layer, mib / layer);
  std::printf("cp copy:             %.3f s (%.0f MiB/s)\n", cp, mib / cp);
  std::printf("ratio layer/cp:      %.2f\n", layer / cp);
  return 0;
}
