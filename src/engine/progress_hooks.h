// The host's progress hooks, installed once with SetProgressHooks. The Call* helpers skip a
// missing table or entry; a missing step answers "go on".
#pragma once

#include "engine/vorm.h"

const ProgressHooks* InstalledProgressHooks();
void CallProgressBegin(ProgressHandle* handle, int16_t kind, int16_t message);
void CallProgressEnd(ProgressHandle* handle);
[[nodiscard]] bool CallProgressStep(ProgressHandle handle, int32_t value);
void CallProgressSetRange(ProgressHandle handle, int32_t total);
void CallProgressSetPhase(ProgressHandle handle, int16_t message, int16_t phase);
void CallProgressSetText(ProgressHandle handle, const FileSpec* spec);
