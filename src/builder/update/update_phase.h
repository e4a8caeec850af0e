// The update phase (phase 3): each copy in the solution folder, from the last file to the
// first, is opened for writing through the engine, gets the options record under [2, 77]
// (when a runtime, kiosk mode or custom menus is on; the primary flag set only in the
// primary file), the design lock when asked, both file-reference passes, compaction, and
// finally its name in the solution folder.
//
// builder/update/ holds what this phase does to a copy, one concern a file:
//   update_phase      the phase: each copy opened, changed, compacted and renamed
//   design_lock       the design lock, and its plan for the dry run
//   file_references   the file-reference passes, scheduled so the references are walked once
//   reference_rewrite what one pass does to one reference
//   rewrite_witness   what the build's observer is told of a rewrite
//   rewrite_passes    the passes and which of them match a name part
//   reference_names   the names a solution file goes by in references
//   reference_index   a reference's descriptor and its entry in the reference index
//   reference_plan    the dry run's plan of the rewrite, nothing written
//   reference_paths   where the references and their values are kept: [32, 5], [32, 5, R]
//   reference_text    what a reference's values say: its name part, a path's file name
//   directory_walk    the walk over a directory's keys, in batches, that all of them share
//   big_value_io      the big-value reads and writes of a reference's values
//   key_paths         key paths and a directory's keys read in batches
#pragma once

#include <cstdint>

#include "fslayer/result_codes.h"

// 0, or the first failing result code: that of an open or a rename, -128 when the user
// cancelled a compaction, 10001 when the engine found a copy damaged.
[[nodiscard]] OSErr UpdateSolutionFiles();
[[nodiscard]] OSErr UpdateSolutionFile(int32_t index);
// Whether this build stores the options record: a runtime, kiosk mode or custom menus.
[[nodiscard]] bool BuildStoresOptionsRecord();
