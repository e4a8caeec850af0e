/*
 * Routes failure codes to one process-wide hook, which SetFailureHook keeps non-null so that
 * ReportFailure can call it untested.
 */
#include "engine/engine_failure.h"

#include "engine/engine_state.h"

void IgnoreFailure(OpenFileRecord*, int16_t) {}

void SetFailureHook(FailureHook hook) {
  Engine().failureHook = hook != nullptr ? hook : IgnoreFailure;
}

void ReportFailure(OpenFileRecord* file, int16_t code) {
  Engine().failureHook(file, code);
}

namespace {

// The file's name without its folders.
const char* SourceFileName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != 0; ++c) {
    if (*c == '/' || *c == '\\') {
      name = c + 1;
    }
  }
  return name;
}

}  // namespace

void MarkDamaged(OpenFileRecord* file, const char* whereFile, uint32_t whereLine) {
  if (file != nullptr && file->damaged) {
    return;  // the hook hears of a damaged file once
  }
  // The mark is set before the hook runs, so a hook that marks the same file again returns above.
  // A null file reaches the hook each time.
  if (file != nullptr) {
    file->damaged = 1;
    file->damagedAt = SourceFileName(whereFile);
    file->damagedLine = whereLine;
  }
  ReportFailure(file, kErrDamaged);
}
