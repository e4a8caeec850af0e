#include <cstring>

#include "builder/build_clock.h"
#include "builder/build_driver_steps.h"
#include "builder/build_progress.h"
#include "builder/build_state.h"
#include "builder/copy_phase.h"
#include "builder/runtime_writer.h"
#include "builder/solution_folder.h"
#include "builder/update_phase.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "solution/binding_key.h"
#include "solution/build_driver.h"
#include "solution/naming_rule.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

// Each phase stays on screen at least this long, measured from its start.
constexpr uint32_t kMinimumPhaseTime = 1000;
// The phase of payloads 19 to 31: a failure reported from it is that of resource 31, the
// only one there that ends the build, and it waits out the phase's minimum time first.
constexpr int16_t kLastRuntimePhase = 22;

void SetPhase(int16_t phase) {
  Build().phase = phase;
  if (Build().phaseObserver != nullptr) {
    Build().phaseObserver(phase);
  }
}

void FillStampValues(RuntimeStampValues* values) {
  const SolutionDescription& s = Solution();
  std::memcpy(values->solutionName, s.solutionName, sizeof values->solutionName);
  OutputFileName(s.primaryName, s.primaryIndex, true, values->primaryOutputName);
  const uint8_t length = s.extensionTyped[0] < 3 ? s.extensionTyped[0] : 3;
  values->typedExtension[0] = length;
  std::memcpy(values->typedExtension + 1, s.extensionTyped + 1, length);
  std::memcpy(values->optionsRecord, s.optionsRecord, sizeof values->optionsRecord);
}

OSErr RunCopyPhase() {
  ShowProgressStatus(IDS_COPYING_FILES);
  const uint32_t start = BuildTickCount();
  SetPhase(2);
  const OSErr result = CopySolutionFiles();
  WaitForProgressDisplay(start, kMinimumPhaseTime);
  return result;
}

OSErr RunUpdatePhase() {
  ShowProgressStatus(IDS_UPDATING_FILES);
  const uint32_t start = BuildTickCount();
  SetPhase(3);
  const OSErr result = UpdateSolutionFiles();
  WaitForProgressDisplay(start, kMinimumPhaseTime);
  return result;
}

OSErr RunRuntimePhase() {
  ShowProgressStatus(IDS_CREATING_ENGINE);
  const uint32_t start = BuildTickCount();
  RuntimeStampValues values;
  FillStampValues(&values);
  RuntimeWriterSetup setup;
  setup.values = &values;
  setup.folderSpec = &Solution().location;
  setup.files = StandardPayloadFileOps();
  setup.setPhase = SetPhase;
  setup.setBuildProgress = SetBuildProgress;
  setup.cancelRequested = CancelRequested;
  const OSErr result = WriteRuntimeEngine(&setup);
  if (result != kNoErr && Build().phase != kLastRuntimePhase) {
    return result;  // payloads 1 to 14 end the phase at once
  }
  WaitForProgressDisplay(start, kMinimumPhaseTime);
  return result;
}

OSErr RunPhases() {
  OSErr result = RunCopyPhase();
  if (result == kNoErr) {
    result = RunUpdatePhase();
  }
  if (result == kNoErr && Solution().createRuntime != 0) {
    result = RunRuntimePhase();
  }
  return result;
}

}  // namespace

bool BuildSolution(void* owner) {
  SolutionDescription& s = Solution();
  if (s.createRuntime == 0) {
    SetSolutionExtension("qb5");
  }
  EncodeBindingKey();
  const OSErr result = RunPhases();
  ErrorLogState& log = ErrorLog();
  if (result == kNoErr) {
    if (s.autoBuild == 0) {
      HideProgressDialog();
      ShowSolutionCreated(s.location.directory);
    }
    StopErrorLog(s.autoBuild != 0, &log.spec, &log.reference);
    return true;
  }
  if (result != kErrCancelled) {
    ShowBuildError(owner, result);
  }
  RemoveSolutionFolder(&s.location);
  StopErrorLog(s.autoBuild != 0, &log.spec, &log.reference);
  return false;
}
