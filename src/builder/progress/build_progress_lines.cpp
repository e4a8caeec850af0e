#include "builder/progress/build_progress_lines.h"

#include <cstdio>

#include "builder/driver/build_state.h"
#include "builder/runtime/runtime_writer.h"
#include "resources/strings.h"

namespace {

bool linesChosen = false;

}  // namespace

void ShowProgressAsLines() {
  linesChosen = true;
}

bool ProgressShownAsLines() {
  return linesChosen;
}

void WriteProgressOpenedLine() {
  std::fprintf(stderr, "zuzararur: Creating solution folder...\n");
}

void WriteProgressStatusLine(int32_t number) {
  char text[256];
  LoadResourceString(number, text, sizeof text);
  std::fprintf(stderr, "zuzararur: %s\n", text);
}

void WriteProgressPositionLine(int16_t kind, int32_t step, int32_t position, const char* name) {
  if (kind == kBuildProgressRuntime) {
    std::fprintf(stderr, "zuzararur: [%3d%%] runtime file %d of 31\n", position, step);
    return;
  }
  const char* verb = kind == kBuildProgressCopy ? "copying" : "updating";
  std::fprintf(stderr, "zuzararur: [%3d%%] %s %s\n", position, verb, name != nullptr ? name : "");
}

void WriteSolutionCreatedLine(const char* folder) {
  std::fprintf(stderr,
               "Solution Created: Your Quillbase solution has been created in the "
               "directory: %s\n",
               folder);
}
