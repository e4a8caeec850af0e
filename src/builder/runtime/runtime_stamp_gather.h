// Takes the values the runtime writer stamps from the solution description: the build's
// runtime phase gathers them here, once the binding key has been encoded into the record.
#pragma once

#include "builder/runtime/runtime_stamp.h"

// The solution name, the primary file's output name (the naming rule with the engine form of
// the extension), the typed extension (at most three characters, 0 bytes after them) and the
// options record as the build has made them.
void GatherRuntimeStampValues(RuntimeStampValues* values);
