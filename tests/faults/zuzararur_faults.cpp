// zuzararur-faults: the headless native program with a fault plan, for whole-program sweeps
// (scripts/fault-sweep.sh). A test-only program: it is built with the tests, never installed,
// and the tool itself reads no plan from anywhere, so no user's environment can make a real
// build fail on purpose.
//
//   ZUZ_FAULT_PLAN=KIND:N[:ERROR][:lasting]   the plan (fault_plan.h); none: count only
//   ZUZ_FAULT_COUNTS=FILE                     afterwards, one line per kind: "KIND CALLS",
//                                             then "fired N"
//
// The build's clock steps half a second at every reading, so that its minimum waits pass at
// once and every run with the same inputs makes the same calls in the same order: the Nth
// call of a kind is the same call in every run.
#include <cstdio>
#include <cstdlib>

#include "fslayer/fault_plan.h"
#include "fslayer/tick_count.h"
#include "shell/headless/headless_program.h"

namespace {

constexpr int kBadPlanStatus = 64;

uint32_t SteppingTicks() {
  static uint32_t ticks = 0;
  return ticks += 500;
}

struct Counts {
  uint32_t calls[kFaultKindCount];
  uint32_t fired;
};

Counts TakeCounts() {
  Counts counts{};
  for (int i = 0; i < kFaultKindCount; ++i) {
    counts.calls[i] = FaultCalls(static_cast<FaultKind>(i));
  }
  counts.fired = FaultsFired();
  return counts;
}

bool WriteCounts(const char* path, const Counts& counts) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    return false;
  }
  for (int i = 0; i < kFaultKindCount; ++i) {
    std::fprintf(file, "%s %u\n", FaultKindName(static_cast<FaultKind>(i)), counts.calls[i]);
  }
  std::fprintf(file, "fired %u\n", counts.fired);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  FaultPlan plan;
  if (const char* text = std::getenv("ZUZ_FAULT_PLAN"); text != nullptr && text[0] != 0) {
    if (!ParseFaultPlan(text, &plan)) {
      std::fprintf(stderr, "zuzararur-faults: not a fault plan: %s\n", text);
      return kBadPlanStatus;
    }
  }
  SetTickSource(SteppingTicks);
  SetFaultPlan(plan);
  const int status = RunHeadlessProgram(argc - 1, argv + 1);
  // The counts are the build's: the plan is cleared before their own file is written.
  const Counts counts = TakeCounts();
  ClearFaultPlan();
  const char* path = std::getenv("ZUZ_FAULT_COUNTS");
  if (path != nullptr && path[0] != 0 && !WriteCounts(path, counts)) {
    std::fprintf(stderr, "zuzararur-faults: cannot write %s\n", path);
    return kBadPlanStatus;
  }
  return status;
}
