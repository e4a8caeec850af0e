#include <cstdio>
#include <cstring>

#include "builder/build_driver.h"
#include "builder/build_progress.h"
#include "builder/build_state.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"

void ShowBuildError(void* owner, OSErr code) {
  StopProgressAnimation();
  char phase[16];
  char number[16];
  std::snprintf(phase, sizeof phase, "%d", Build().phase);
  std::snprintf(number, sizeof number, "%d", code);
  const char* values[] = {phase, number};
  char text[640];
  const int32_t number27or39 = code == kErrBadName ? IDS_PATH_TOO_LONG : IDS_BUILD_FAILED;
  const int32_t length = FormatResourceString(number27or39, text, 512, values, 2);
  // A code with a known meaning is also said in words, inside the closing parenthesis of
  // the numbers: "(Phase 2, error -39: a file ended before ...)".
  const char* meaning = ResultCodeMeaning(code);
  if (meaning != nullptr && length > 0 && length < 512) {
    const bool closes = text[length - 1] == ')';
    const size_t at = static_cast<size_t>(closes ? length - 1 : length);
    std::snprintf(text + at, sizeof text - at, closes ? ": %s)" : " (%s)", meaning);
  }
  ShowCautionMessage(owner, text);
}
