// vormtool sample DIR: makes the sample solution (three related database files) in DIR.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/vorm.h"
#include "sample/sample_solution.h"
#include "verbs.h"

namespace {

int RunSample(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: vormtool sample DIR [BULK-RECORDS]\n");
    return kExitUnusable;
  }
  // Without a count the sample gets 600; text that does not begin with a number gives 0, as strtol
  // does.
  const int32_t bulk = argc == 3 ? static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)) : 600;
  if (!InitCachePart1() || !InitVORM(8) || !InitCachePart2()) {
    std::fprintf(stderr, "vormtool: the engine cannot start\n");
    return kExitUnusable;
  }
  const std::string error = MakeSampleSolution(argv[1], bulk);
  // The engine is stopped before the error is looked at, so success and failure share one
  // teardown; the message is a string of its own and outlives it.
  DisposeVORM();
  DisposeCache();
  if (!error.empty()) {
    std::fprintf(stderr, "vormtool: %s\n", error.c_str());
    return kExitUnusable;
  }
  std::printf("%s\n", argv[1]);
  return kExitOk;
}

}  // namespace

ZUZ_VERB("sample", "DIR [BULK-RECORDS]", RunSample);
