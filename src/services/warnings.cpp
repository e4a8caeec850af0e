/*
 * One process-wide sink and one refusal flag, held in a function-local static that is made on
 * first use.
 */
#include "services/warnings.h"

namespace {

struct WarningsState {
  WarningSink sink = nullptr;
  void* context = nullptr;
  bool refuseStart = false;
};

WarningsState& Warnings() {
  static WarningsState state;
  return state;
}

}  // namespace

void SetWarningSink(WarningSink sink, void* context) {
  Warnings().sink = sink;
  Warnings().context = context;
}

// Without a sink the text is dropped, not kept for one set later.
void ReportWarning(const char* text) {
  if (Warnings().sink != nullptr) {
    Warnings().sink(Warnings().context, text);
  }
}

void SetWarningsRefuseStart(bool refuse) {
  Warnings().refuseStart = refuse;
}

bool WarningsRefuseStart() {
  return Warnings().refuseStart;
}
