/*
 * Every function here reaches one function-local static, built on first use. Stopping clears only
 * the quit routine and window; an imposed drive kind stays until it is cleared.
 */
#include "fslayer/layer_state.h"

#include "fslayer/file_ops.h"

FsLayerState& LayerState() {
  static FsLayerState state;
  return state;
}

void OSInitSupport(void (*quitRoutine)(), void* window) {
  LayerState().quitRoutine = quitRoutine;
  LayerState().window = window;
}

void OSStopSupport() {
  LayerState().quitRoutine = nullptr;
  LayerState().window = nullptr;
}

void* OSSupportWindow() {
  return LayerState().window;
}

void OSImposeDriveKindForTesting(DriveKind kind) {
  LayerState().imposedDriveKind = kind;
}

void OSClearImposedDriveKind() {
  LayerState().imposedDriveKind.reset();
}
