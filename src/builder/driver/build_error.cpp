#include "builder/driver/build_error.h"

#include <cstdio>
#include <cstring>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "builder/driver/build_subject.h"
#include "builder/progress/build_progress.h"
#include "fslayer/system_failure.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"

namespace {

// What the message adds after the numbers: " NAME OPERATION: REASON." Empty when neither
// the file layer nor the step knows the file.
void FormatCause(OSErr code, char* cause, size_t capacity, bool* causeNamed) {
  const LayerFailure& failure = OSLastFailure();
  const char* name = failure.path[0] != 0 ? failure.path : BuildSubject();
  const char* reason = SystemReasonText(ReasonForSystemError(failure.systemError));
  *causeNamed = reason[0] != 0;
  if (name[0] == 0) {
    cause[0] = 0;
    return;
  }
  if (reason[0] == 0) {
    const char* meaning = ResultCodeMeaning(code);
    reason = meaning != nullptr ? meaning : "";
  }
  const bool operated = failure.operation != FailedOperation::kNone;
  std::snprintf(cause, capacity, " %s%s%s%s%s.", name, operated ? " " : "",
                operated ? FailedOperationText(failure.operation) : "", reason[0] != 0 ? ": " : "",
                reason);
}

// The message goes into the log as well, so that the log of a failed build says what failed
// and where; cut at the 255 characters of an entry.
void LogBuildError(const char* text) {
  char entry[256];
  const int32_t prefix = LoadResourceString(IDS_LOG_BUILD_FAILED, entry, sizeof entry);
  if (prefix <= 0) {
    return;
  }
  const size_t length = strnlen(text, sizeof entry - 1 - static_cast<size_t>(prefix));
  std::memcpy(entry + prefix, text, length);
  ErrorLogState& log = ErrorLog();
  // The message is on screen already: the notice that the log holds entries, which would
  // follow it, would only repeat it. The entry still counts for the headless summary line.
  const uint8_t noticeDue = log.entriesWritten;
  (void)WriteLogEntry(&log.spec, &log.reference, entry, prefix + static_cast<int32_t>(length));
  log.entriesWritten = noticeDue;
}

}  // namespace

int32_t FormatBuildError(OSErr code, char* text, size_t capacity) {
  char phase[16];
  char number[16];
  std::snprintf(phase, sizeof phase, "%d", Build().phase);
  std::snprintf(number, sizeof number, "%d", code);
  const char* values[] = {phase, number};
  char frame[512];
  const int32_t number27or39 = code == kErrBadName ? IDS_PATH_TOO_LONG : IDS_BUILD_FAILED;
  int32_t length = FormatResourceString(number27or39, frame, sizeof frame, values, 2);
  if (length < 0 || length >= static_cast<int32_t>(sizeof frame)) {
    length = 0;
    frame[0] = 0;
  }
  char cause[kPathBufferSize + 256];
  bool causeNamed = false;
  FormatCause(code, cause, sizeof cause, &causeNamed);
  // Without a file the meaning (or the platform's cause) is said inside the closing
  // parenthesis of the numbers: "(Phase 2, error -39: a file ended before ...)".
  if (cause[0] == 0) {
    const char* meaning = causeNamed
                              ? SystemReasonText(ReasonForSystemError(OSLastFailure().systemError))
                              : ResultCodeMeaning(code);
    if (meaning != nullptr && length > 0) {
      const bool closes = frame[length - 1] == ')';
      const size_t at = static_cast<size_t>(closes ? length - 1 : length);
      std::snprintf(frame + at, sizeof frame - at, closes ? ": %s)" : " (%s)", meaning);
    }
  }
  const int written = std::snprintf(text, capacity, "%s%s", frame, cause);
  return written < 0 ? 0 : static_cast<int32_t>(strnlen(text, capacity));
}

void ShowBuildError(void* owner, OSErr code) {
  StopProgressAnimation();
  char text[1024];
  FormatBuildError(code, text, sizeof text);
  LogBuildError(text);
  ShowCautionMessage(owner, text);
}
