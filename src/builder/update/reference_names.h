// The names a solution file goes by in the references of the others: the passes are made of
// them, and the verification asks whether a reference still names a solution file by one of
// them. Apart so that the rewrite and its check agree on what the names are.
#pragma once

#include <cstdint>

#include "fslayer/counted_string.h"

struct ReferenceNames {
  Str255 full;         // its name in the file list
  Str255 bare;         // without its extension
  Str255 bareWithQB5;  // bare with ".qb5" (bare when that would not fit)
  Str255 output;       // its name in the solution folder, made from the bare name
};

// The names of solution file `index`, as counted strings.
void GetReferenceNames(int32_t index, ReferenceNames* names);
