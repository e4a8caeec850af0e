// The update phase (phase 3): each copy in the solution folder, from the last file to the
// first, is opened for writing through the engine, gets the options record under [2, 77]
// (when a runtime, kiosk mode or custom menus is on; the primary flag set only in the
// primary file), the design lock when asked, both file-reference passes, compaction, and
// finally its name in the solution folder.
#pragma once

#include <cstdint>

#include "fslayer/result_codes.h"

// 0, or the first failing result code: that of an open or a rename, -128 when the user
// cancelled a compaction, 10001 when the engine found a copy damaged.
[[nodiscard]] OSErr UpdateSolutionFiles();
[[nodiscard]] OSErr UpdateSolutionFile(int32_t index);
// Whether this build stores the options record: a runtime, kiosk mode or custom menus.
[[nodiscard]] bool BuildStoresOptionsRecord();
