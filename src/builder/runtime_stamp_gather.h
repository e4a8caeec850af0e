// Takes the values the runtime writer stamps from the solution description.
#pragma once

#include "builder/runtime_stamp.h"

// The solution name, the primary file's output name (the naming rule with the engine form of
// the extension), the typed extension and the options record as the build has made them.
void GatherRuntimeStampValues(RuntimeStampValues* values);
