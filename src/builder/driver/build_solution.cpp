#include "builder/copy_phase.h"
#include "builder/driver/build_clock.h"
#include "builder/driver/build_driver.h"
#include "builder/driver/build_driver_steps.h"
#include "builder/driver/build_log.h"
#include "builder/driver/build_observer.h"
#include "builder/driver/build_state.h"
#include "builder/driver/build_subject.h"
#include "builder/driver/solution_folder.h"
#include "builder/progress/build_progress.h"
#include "builder/runtime/runtime_stamp_gather.h"
#include "builder/runtime/runtime_writer.h"
#include "builder/update/update_phase.h"
#include "builder/verify_phase.h"
#include "fslayer/paths.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"
#include "solution/binding_key.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

// Each phase stays on screen at least this long, measured from its start.
constexpr uint32_t kMinimumPhaseTime = 1000;
// The phase that re-reads every output before the build may report success.
constexpr int16_t kVerifyPhase = 23;

void SetPhase(int16_t phase) {
  Build().phase = phase;
  SetBuildSubject(nullptr);
  if (Build().phaseObserver != nullptr) {
    Build().phaseObserver(phase);
  }
  ObservePhase(phase);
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
  GatherRuntimeStampValues(&values);
  RuntimeWriterSetup setup;
  setup.values = &values;
  setup.folderSpec = &Build().folder;
  setup.files = StandardPayloadFileOps();
  setup.setPhase = SetPhase;
  setup.setBuildProgress = SetBuildProgress;
  setup.cancelRequested = CancelRequested;
  const OSErr result = WriteRuntimeEngine(&setup);
  if (result != kNoErr) {
    return result;  // any payload that failed, and a cancel, end the phase at once
  }
  WaitForProgressDisplay(start, kMinimumPhaseTime);
  return result;
}

// No minimum time on screen: the check is ours, and a user waits for it only as long as it
// takes. A cancel that came during the last phase's minimum wait, after its last check, is
// taken here, before anything can say the solution was created.
OSErr RunVerifyPhase() {
  if (CancelRequested()) {
    return kErrCancelled;
  }
  ShowProgressStatus(IDS_VERIFYING_FILES);
  SetPhase(kVerifyPhase);
  if (Solution().createRuntime == 0) {
    return VerifySolutionFiles(nullptr);
  }
  RuntimeStampValues values;
  GatherRuntimeStampValues(&values);
  return VerifySolutionFiles(&values);
}

// A cancel shows no error message, but the user is told what became of the build: on the
// progress status (the headless programs' line on standard error) that its folder is gone,
// or, as a Caution message, that it is still there and where.
void SayBuildCancelled(const char* folder) {
  if (!OSIsDirectory(folder)) {
    ShowProgressStatus(IDS_BUILD_CANCELLED);
    return;
  }
  char text[kPathBufferSize + 128];
  const char* values[] = {folder};
  FormatResourceString(IDS_BUILD_CANCELLED_LEFT, text, sizeof text, values, 1);
  ShowCautionMessage(nullptr, text);
}

OSErr RunPhases() {
  OSErr result = RunCopyPhase();
  if (result == kNoErr) {
    result = RunUpdatePhase();
  }
  if (result == kNoErr && Solution().createRuntime != 0) {
    result = RunRuntimePhase();
  }
  if (result == kNoErr) {
    result = RunVerifyPhase();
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
  Build().phasesResult = result;
  ErrorLogState& log = ErrorLog();
  if (result == kNoErr) {
    if (s.autoBuild == 0) {
      HideProgressDialog();
      ShowSolutionCreated(Build().folder.directory);
    }
    (void)StopErrorLog(
        s.autoBuild != 0, &log.spec,
        &log.reference);  // the log's own failure leaves the build's outcome as it is
    return true;
  }
  if (result == kErrCancelled) {
    // Whatever phase saw it, the cancel status then tells the caller that the build was
    // cancelled rather than failed (the headless program exits with its own status for it).
    SetBuildCancelStatus(kErrCancelled);
  } else {
    ShowBuildError(owner, result);
  }
  (void)RemoveSolutionFolder(&Build().folder);  // a folder left behind is said and logged there
  if (result == kErrCancelled) {
    SayBuildCancelled(Build().folder.directory);
  }
  (void)StopErrorLog(s.autoBuild != 0, &log.spec,
                     &log.reference);  // the log's own failure leaves the build's outcome as it is
  return false;
}
