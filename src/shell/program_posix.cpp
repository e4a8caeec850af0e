// The headless program: zuzararur FILE.qb5 ... [OPTIONS.txt]. Every argument is a path, as on
// the Windows program's command line. Exit status: 0 when the intake succeeded (and, with an
// options file that asks for an unattended build, when the build succeeded), 1 when that
// build failed or was cancelled, 2 when start-up failed.
#include <cstdio>

#include "shell/solution_summary.h"
#include "shell/startup.h"
#include "solution/build_driver.h"
#include "solution/solution_state.h"

int main(int argc, char** argv) {
  CommandLine commandLine;
  commandLine.argumentCount = argc - 1;
  commandLine.arguments = argv + 1;
  if (!InitApplication(nullptr, commandLine)) {
    return 2;
  }
  int status = 0;
  const SolutionDescription& s = Solution();
  if (s.autoBuild) {
    status = s.unattendedBuildResult == kFinishBuilt ? 0 : 1;
  } else {
    // Without an unattended build the headless program has no wizard to hand over to: the
    // gathered description is its result.
    DescribeSolution(stdout);
  }
  DisposeApplication();
  return status;
}
