/*
 * Holds the warning sink and the refusal flag in one static state. Reporting a warning does not
 * consult the flag; the code that warns has to ask for it.
 */
#include "services/warnings.h"

namespace {

struct WarningState {
  WarningSink sink = nullptr;
  void* context = nullptr;
  bool refuseStart = false;
};

WarningState& State() {
  static WarningState state;
  return state;
}

}  // namespace

void SetWarningSink(WarningSink sink, void* context) {
  State().sink = sink;
  State().context = context;
}

void ReportWarning(const char* text) {
  if (State().sink != nullptr) {
    State().sink(State().context, text);
  }
}

void SetWarningsRefuseStart(bool refuse) {
  State().refuseStart = refuse;
}

bool WarningsRefuseStart() {
  return State().refuseStart;
}
