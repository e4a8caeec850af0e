/*
 * Forwards progress reports from the engine to a table of host callbacks held in the engine state.
 * Each call looks the table up afresh, so a newly installed table takes effect at the next report.
 * Arguments the callers do not supply are filled with fixed values here.
 */
#include "engine/progress_hooks.h"

#include "engine/engine_state.h"

namespace {
constexpr uint8_t kEmptyText[] = {0, 0};
}  // namespace

// Only the pointer is stored, so the table must stay alive while installed. Passing null turns
// reporting off.
void SetProgressHooks(const ProgressHooks* hooks) {
  Engine().progressHooks = hooks;
}
const ProgressHooks* InstalledProgressHooks() {
  return Engine().progressHooks;
}

void CallProgressBegin(ProgressHandle* handle, int16_t kind, int16_t message) {
  if (Engine().progressHooks != nullptr && Engine().progressHooks->begin != nullptr) {
    Engine().progressHooks->begin(handle, kind, message, 0, 0);
  }
}
void CallProgressEnd(ProgressHandle* handle) {
  if (Engine().progressHooks != nullptr && Engine().progressHooks->end != nullptr) {
    Engine().progressHooks->end(handle);
  }
}
// A hook result of 0 becomes false and any other value true, so without a hook the work is never
// stopped.
bool CallProgressStep(ProgressHandle handle, int32_t value) {
  return Engine().progressHooks == nullptr || Engine().progressHooks->step == nullptr ||
         Engine().progressHooks->step(handle, value) != 0;
}
void CallProgressSetRange(ProgressHandle handle, int32_t total) {
  if (Engine().progressHooks != nullptr && Engine().progressHooks->setRange != nullptr) {
    Engine().progressHooks->setRange(handle, total, 0);
  }
}
void CallProgressSetPhase(ProgressHandle handle, int16_t message, int16_t phase) {
  if (Engine().progressHooks != nullptr && Engine().progressHooks->setPhase != nullptr) {
    Engine().progressHooks->setPhase(handle, 1, message, phase);
  }
}
void CallProgressSetText(ProgressHandle handle, const FileSpec* spec) {
  if (Engine().progressHooks != nullptr && Engine().progressHooks->setText != nullptr) {
    Engine().progressHooks->setText(handle, spec, kEmptyText, kEmptyText, kEmptyText);
  }
}
