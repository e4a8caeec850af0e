// The headless build's progress: one line on standard error per phase (its status text) and
// per file or payload started, with the bar's position in percent.
#include <cstdio>

#include "builder/build_progress.h"
#include "builder/runtime_writer.h"
#include "resources/resource.h"
#include "resources/strings.h"

namespace {

void WriteStatusLine(int32_t number) {
  char text[256];
  LoadResourceString(number, text, sizeof text);
  std::fprintf(stderr, "zuzararur: %s\n", text);
}

}  // namespace

void OpenProgressDialog() {
  std::fprintf(stderr, "zuzararur: Creating solution folder...\n");
}

void CloseProgressDialog() {}
void HideProgressDialog() {}
void StopProgressAnimation() {}

void ShowProgressStatus(int32_t number) {
  WriteStatusLine(number);
}

void ShowProgressPosition(int16_t kind, int32_t step, int32_t position, const char* name) {
  if (kind == kBuildProgressRuntime) {
    std::fprintf(stderr, "zuzararur: [%3d%%] runtime file %d of 31\n", position, step);
    return;
  }
  const char* verb = kind == kBuildProgressCopy ? "copying" : "updating";
  std::fprintf(stderr, "zuzararur: [%3d%%] %s %s\n", position, verb, name != nullptr ? name : "");
}

void ShowSolutionCreated(const char* folder) {
  std::fprintf(stderr,
               "Solution Created: Your Quillbase solution has been created in the "
               "directory: %s\n",
               folder);
}

// Nobody reads a line on standard error faster for its staying there: the headless tool
// keeps no display waits (the opening check still runs).
void WaitForProgressDisplay(uint32_t, uint32_t) {}

void HideWizard(void*) {}
void RefuseFinish(void*) {}
void ShowWaitCursor() {}
void PostBuildQuit() {}
