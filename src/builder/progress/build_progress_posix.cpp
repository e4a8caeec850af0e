// The headless build's progress: the lines of build_progress_lines.h on standard error.
#include "builder/progress/build_progress.h"
#include "builder/progress/build_progress_lines.h"

void OpenProgressDialog() {
  WriteProgressOpenedLine();
}

void CloseProgressDialog() {}

void* ProgressDialogWindow() {
  return nullptr;
}

void HideProgressDialog() {}
void StopProgressAnimation() {}

void ShowProgressStatus(int32_t number) {
  WriteProgressStatusLine(number);
}

void ShowProgressPosition(int16_t kind, int32_t step, int32_t position, const char* name) {
  WriteProgressPositionLine(kind, step, position, name);
}

void ShowSolutionCreated(const char* folder) {
  WriteSolutionCreatedLine(folder);
}

// Nobody reads a line on standard error faster for its staying there: the headless tool
// keeps no display waits (the opening check still runs).
void WaitForProgressDisplay(uint32_t, uint32_t) {}

void ShowWaitCursor() {}
void PostBuildQuit() {}
