// STAND-IN for the build driver until the builder lands: it builds nothing, writes nothing
// to the error log and answers kFinishNotBuiltYet. Replace this file with the real driver
// (FinishSolution and ShowBuildError of solution/build_driver.h) and delete it.
#include <cstdio>

#include "resources/resource.h"
#include "resources/strings.h"
#include "shell/user_message.h"
#include "solution/build_driver.h"

int16_t FinishSolution(void*) {
  return kFinishNotBuiltYet;
}

// No build step can run here, so the phase number is still 0.
void ShowBuildError(void* owner, OSErr code) {
  char phase[8] = "0";
  char number[8];
  std::snprintf(number, sizeof number, "%d", code);
  const char* values[] = {phase, number};
  char text[512];
  FormatResourceString(code == kErrBadName ? IDS_PATH_TOO_LONG : IDS_BUILD_FAILED, text,
                       sizeof text, values, 2);
  ShowCautionMessage(owner, text);
}
