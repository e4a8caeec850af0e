/*
 * Keeps one hook for the whole program that is never null, so reports call it unchecked; a damaged
 * mark is set on the record before the hook runs.
 */
#include "engine/engine_failure.h"

namespace {

void IgnoreFailure(OpenFileRecord*, int16_t) {}

FailureHook gFailureHook = IgnoreFailure;

}  // namespace

void SetFailureHook(FailureHook hook) {
  gFailureHook = hook != nullptr ? hook : IgnoreFailure;
}

void ReportFailure(OpenFileRecord* file, int16_t code) {
  gFailureHook(file, code);
}

void MarkDamaged(OpenFileRecord* file) {
  if (file != nullptr && file->damaged) {
    return;  // the hook hears of a damaged file once
  }
  if (file != nullptr) {
    file->damaged = 1;
  }
  ReportFailure(file, kErrDamaged);
}
