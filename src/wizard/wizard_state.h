// The page state the wizard keeps between events, one copy for the process, so that tests
// can start from a clean state and shutdown can free it.
#pragma once

#include <cstdint>

#include "fslayer/memory_blocks.h"

// One slot of the script list: a script id, a counted string of at most 7 bytes.
struct ScriptIdSlot {
  uint8_t id[8];
};

struct WizardState {
  // Primary file page: the ids behind the items of the two script lists, in item order.
  MemHandle scriptList = nullptr;
  int32_t scriptCount = 0;
  uint8_t hasScripts = 0;
  int16_t aboutSelection = 0;
  int16_t helpSelection = 0;
  // Runtime page: set while activation fills the name field, so that filling it is not
  // taken for an edit by the user.
  uint8_t suppressNameEdit = 0;
};

WizardState& Wizard();
// Frees the script list and resets the state; shutdown calls it after the fonts are gone.
void DisposeScriptList();
