#include "builder/driver/build_state.h"

#include <cstring>

#include "builder/driver/build_driver.h"

BuildState& Build() {
  static BuildState state;
  return state;
}

void ResetBuildState() {
  BuildState& state = Build();
  state.phase = 0;
  state.cancelStatus = 0;
  state.phasesResult = 0;
  state.outcome = 0;
  state.folder = FileSpec{};
  state.subject[0] = 0;
  std::memset(state.copyBuffer, 0, sizeof state.copyBuffer);
}

int16_t LastBuildOutcome() {
  return Build().outcome;
}

const char* BuiltSolutionFolder() {
  return Build().folder.directory;
}

int16_t BuildCancelStatus() {
  return Build().cancelStatus;
}

void SetBuildCancelStatus(int16_t status) {
  Build().cancelStatus = status;
}

void SetBuildWizard(const BuildWizard* wizard) {
  Build().wizard = wizard;
}
