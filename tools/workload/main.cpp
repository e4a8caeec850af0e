// workload_maker: the inputs of the differential run (scripts/differential.sh), made by the
// build under test only, so that the build it is compared with needs none of this.
//
//   workload_maker script KIND SEED OPERATIONS    an engine script on standard output
//                                                 (kinds in engine_scripts.h)
//   workload_maker solution copied|linked DIR FILES BULK-RECORDS
//                                                 a generated solution in DIR (see
//                                                 sample/generated_solution.h); its file
//                                                 names on standard output, primary first
// Exit 0 on success, 2 for wrong arguments or a workload that cannot be made.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/vorm.h"
#include "engine_scripts.h"
#include "sample/generated_solution.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: workload_maker script KIND SEED OPERATIONS\n"
               "       workload_maker solution copied|linked DIR FILES BULK-RECORDS\n");
  return 2;
}

int MakeScript(char** argv) {
  std::string text;
  const int operations = std::atoi(argv[4]);
  if (operations <= 0 ||
      !MakeEngineScript(argv[2], std::strtoull(argv[3], nullptr, 10), operations, &text)) {
    return Usage();
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 2;
}

int MakeSolution(char** argv) {
  const std::string flavour = argv[2];
  const int files = std::atoi(argv[4]);
  const int32_t records = static_cast<int32_t>(std::atol(argv[5]));
  if ((flavour != "copied" && flavour != "linked") || files <= 0 || records < 0) {
    return Usage();
  }
  if (!InitCachePart1() || !InitVORM(8) || !InitCachePart2()) {
    std::fprintf(stderr, "workload_maker: the engine cannot start\n");
    return 2;
  }
  std::vector<std::string> names;
  const std::string error = flavour == "copied"
                                ? MakeCopiedSolution(argv[3], files, records, &names)
                                : MakeLinkedSolution(argv[3], files, records, &names);
  DisposeVORM();
  DisposeCache();
  if (!error.empty()) {
    std::fprintf(stderr, "workload_maker: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& name : names) {
    std::printf("%s\n", name.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "script") == 0) {
    return MakeScript(argv);
  }
  if (argc == 6 && std::strcmp(argv[1], "solution") == 0) {
    return MakeSolution(argv);
  }
  return Usage();
}
