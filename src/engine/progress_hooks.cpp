/*
 * Passes progress calls on to a table of host callbacks held in one global pointer, and supplies
 * constants for the hook arguments its callers do not choose.
 */
#include "engine/progress_hooks.h"

namespace {
const ProgressHooks* gHooks = nullptr;
constexpr uint8_t kEmptyText[] = {0, 0};
}  // namespace

// Keeps the pointer and not a copy, so the table must outlive its use; null turns the helpers back
// into calls that do nothing.
void SetProgressHooks(const ProgressHooks* hooks) {
  gHooks = hooks;
}
const ProgressHooks* InstalledProgressHooks() {
  return gHooks;
}

void CallProgressBegin(ProgressHandle* handle, int16_t kind, int16_t message) {
  if (gHooks != nullptr && gHooks->begin != nullptr) {
    gHooks->begin(handle, kind, message, 0, 0);
  }
}
void CallProgressEnd(ProgressHandle* handle) {
  if (gHooks != nullptr && gHooks->end != nullptr) {
    gHooks->end(handle);
  }
}
// An answer of 0 from the hook becomes false and any other value true.
bool CallProgressStep(ProgressHandle handle, int32_t value) {
  return gHooks == nullptr || gHooks->step == nullptr || gHooks->step(handle, value) != 0;
}
void CallProgressSetRange(ProgressHandle handle, int32_t total) {
  if (gHooks != nullptr && gHooks->setRange != nullptr) {
    gHooks->setRange(handle, total, 0);
  }
}
void CallProgressSetPhase(ProgressHandle handle, int16_t message, int16_t phase) {
  if (gHooks != nullptr && gHooks->setPhase != nullptr) {
    gHooks->setPhase(handle, 1, message, phase);
  }
}
void CallProgressSetText(ProgressHandle handle, const FileSpec* spec) {
  if (gHooks != nullptr && gHooks->setText != nullptr) {
    gHooks->setText(handle, spec, kEmptyText, kEmptyText, kEmptyText);
  }
}
