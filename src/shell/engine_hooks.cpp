#include "shell/engine_hooks.h"

#include "builder/driver/build_driver.h"
#include "engine/vorm.h"

namespace {

void DoNothing() {}
void BeginNothing(ProgressHandle*, int16_t, int16_t, int32_t, int32_t) {}
void EndNothing(ProgressHandle*) {}
uint8_t StepHook(ProgressHandle, int32_t) {
  return EngineCancelCheck() ? 1 : 0;
}
void RangeNothing(ProgressHandle, int32_t, int32_t) {}
void PhaseNothing(ProgressHandle, int16_t, int16_t, int16_t) {}
void TextNothing(ProgressHandle, const FileSpec*, const uint8_t*, const uint8_t*, const uint8_t*) {}
int32_t AnswerZero() {
  return 0;
}

constexpr ProgressHooks kShellProgressHooks = {
    DoNothing,    BeginNothing, EndNothing,  StepHook,
    RangeNothing, PhaseNothing, TextNothing, AnswerZero,
};

// Conditions the engine cannot return do not close the program: a file the engine finds
// damaged fails its operation with a result code, which the build reports with its phase, so
// there is nothing the shell would add.
void ShellFailureHook(OpenFileRecord*, int16_t) {}

}  // namespace

bool EngineCancelCheck() {
  if (CancelRequested()) {
    SetBuildCancelStatus(kErrCancelled);
    return false;
  }
  return true;
}

void InstallEngineHooks() {
  SetProgressHooks(&kShellProgressHooks);
  SetFailureHook(ShellFailureHook);
}

// Posting a close request to a main window the shell never has would do nothing, so the
// routine does nothing.
void ShellQuitRoutine() {}
