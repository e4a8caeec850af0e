// The File system layer's process-wide state, kept in one place so that tests can start and
// dispose of it: what OSInitSupport remembers, the comparison's scratch buffers, the tick
// source and the drive kind tests impose. Internal to the layer.
#pragma once

#include <optional>

#include "fslayer/drive_kind.h"
#include "fslayer/tick_count.h"

struct FsLayerState {
  void (*quitRoutine)() = nullptr;
  void* window = nullptr;
  TickSource tickSource = nullptr;
  std::optional<DriveKind> imposedDriveKind;
  // Room for 255 characters, the terminator the comparison puts after them, and slack.
  char compareScratch[2][260] = {};
};

FsLayerState& LayerState();
