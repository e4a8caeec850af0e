// The File system layer's process-wide state, kept in one place so that tests can start and
// dispose of it: what OSInitSupport remembers, the comparison's scratch buffers, the tick
// source, the drive kind tests impose and the last refused platform call. Internal to the layer.
#pragma once

#include <optional>

#include "fslayer/drive_kind.h"
#include "fslayer/system_failure.h"
#include "fslayer/tick_count.h"

struct FsLayerState {
  void (*quitRoutine)() = nullptr;
  void* window = nullptr;
  TickSource tickSource = nullptr;
  std::optional<DriveKind> imposedDriveKind;
  // Room for 255 characters, the terminator the comparison puts after them, and slack.
  char compareScratch[2][260] = {};
  // The last platform call the layer saw refused (system_failure.h).
  LayerFailure lastFailure;
};

FsLayerState& LayerState();

// The layer's side of the failure record: a handle is named from its open to its close.
void NoteOpenedHandle(OSHandle handle, const char* path);
void ForgetHandle(OSHandle handle);
// Clears the platform's error state before a call whose failure may leave it unset (a
// refusal the platform layer makes itself, such as a file that is not a plain one), so
// that no older error is blamed for it.
void ResetSystemError();
