/*
 * Maps the solution's state, then the last build's outcome, to the process's exit code.
 */
#include "shell/headless/exit_status.h"

#include "builder/driver/build_driver.h"
#include "solution/solution_state.h"

int HeadlessExitStatus() {
  const SolutionDescription& s = Solution();
  // Tested first, so a refused start gives 2 even when the auto option is off.
  if (s.startRefused) {
    return kExitStartFailed;
  }
  if (!s.autoBuild) {
    return kExitBuilt;
  }
  switch (LastBuildOutcome()) {
    case kBuildBuilt:
      return kExitBuilt;
    case kBuildFailed:
      return kExitBuildFailed;
    case kBuildCancelled:
      return kExitCancelled;
    default:
      return kExitStartFailed;  // refused before its folder was made, or never asked for
  }
}
