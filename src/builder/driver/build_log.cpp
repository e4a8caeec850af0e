#include "builder/driver/build_log.h"

#include "fslayer/counted_string.h"
#include "log/error_log.h"
#include "resources/resource.h"

void LogBuildMessage(int32_t number, const uint8_t* name) {
  Str255 text;
  LoadCountedString(text, number);
  if (name != nullptr) {
    // OSConcatStr requires the result to fit: the name is cut so that it does.
    Str255 tail;
    const int room = 255 - text[0];
    tail[0] = static_cast<uint8_t>(name[0] < room ? name[0] : room);
    for (int i = 1; i <= tail[0]; ++i) {
      tail[i] = name[i];
    }
    OSConcatStr(text, text, tail);
  }
  ErrorLogState& log = ErrorLog();
  (void)WriteLogEntry(&log.spec, &log.reference, text + 1,
                      text[0]);  // an entry not written is counted and said at the end
}

void LogFileProblem(const uint8_t* fileName, int32_t number) {
  LogBuildMessage(IDS_LOG_PROCESSING_FILE, fileName);
  LogBuildMessage(number, nullptr);
}
