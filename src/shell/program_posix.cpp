// The headless program: zuzararur FILE.qb5 ... [OPTIONS.txt]. Every argument is a path, as on
// the Windows program's command line; an options file with Auto=1 builds unattended.
// Exit status (exit_status.h): 0 built (without Auto: the intake succeeded and the gathered
// solution is printed), 1 the build failed after it started, 2 the start failed and nothing
// was created (an argument, the options file, an input or the location cannot be used),
// 130 the build was cancelled and its folder removed.
#include <cstdio>

#include "shell/exit_status.h"
#include "shell/solution_summary.h"
#include "shell/startup.h"
#include "solution/solution_state.h"

int main(int argc, char** argv) {
  CommandLine commandLine;
  commandLine.argumentCount = argc - 1;
  commandLine.arguments = argv + 1;
  if (!InitApplication(nullptr, commandLine)) {
    return kExitStartFailed;
  }
  const int status = HeadlessExitStatus();
  const SolutionDescription& s = Solution();
  if (!s.autoBuild && !s.startRefused) {
    // Without an unattended build the headless program has no wizard to hand over to: the
    // gathered description is its result.
    DescribeSolution(stdout);
  }
  DisposeApplication();
  return status;
}
