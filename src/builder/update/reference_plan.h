// The file-reference rewrite as a plan (the dry run's): what the update phase's passes would
// make of each reference of [32, 5], told to the build's observer, with nothing written.
#pragma once

#include "builder/update/rewrite_passes.h"
#include "engine/vorm.h"

// Walks the references of the open file `db` (read-only is enough) and tells the observer
// of each one that `normalize` and then `rename` would rewrite: its name part before and
// after, its relative path before and after and its full path (which the rewrite deletes).
// A missing name part is taken from the paths as the rewrite rebuilds it; a reference whose
// name part cannot be had is left out, as the rewrite leaves it alone.
void PlanFileReferences(EngineId db, const RewritePasses& normalize, const RewritePasses& rename);
