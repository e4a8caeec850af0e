// The per-solution values that the runtime writer stamps into the runtime executable and
// its user library, and the eleven markers that show where they go.
//
// Each marker stands at the start of a slot in the payload; the slot is overwritten as a
// whole (the marker included) by the value built for it:
//   "QBRSRC.DLL"             10 bytes  "QB_" + extension + ".DLL"
//   ".USR", ".usr"            4 bytes  "." + extension
//   ".USR", ".usr" UTF-16LE   8 bytes  "." + extension, 16-bit units
//   "UFSS56789"              32 bytes  primary file's output name (Windows set) + 0
//   "UFSN567890"             32 bytes  solution name as held (engine set) + 0
//   "UFSN567890" UTF-16LE    62 bytes  solution name (Windows set) widened, 0 units after
//                                      (the marker is its 20 bytes less the last one)
//   "UFSB567890" UTF-16LE    62 bytes  the same, padded with spaces
//   "UFSNN6789"              32 bytes  solution name (Windows set) + 0
//   "Y" 00 04 "UFST" 00 00 00  90 bytes  the options record with its primary flag 0
// Names are cut to 31 characters. The patching order is the order above.
//
// The 8-bit name slots are written with 0 bytes from the end of the name to the end of the
// slot, not just one: what follows the terminator is then the same whatever the placeholder
// held, and a reader that ignores the terminator still sees no placeholder text. A typed
// extension shorter than three characters is followed by 0 bytes (see runtime_stamp.cpp).
#pragma once

#include <cstdint>

#include "builder/runtime/marker_search.h"

inline constexpr int32_t kOptionsRecordSize = 90;
inline constexpr int32_t kOptionsPrimaryFlagOffset = 41;
inline constexpr int kRuntimeMarkerCount = 11;
inline constexpr int32_t kLongestMarkerSlot = kOptionsRecordSize;

// What the build gives the writer; filled from the solution description by the build driver.
struct RuntimeStampValues {
  uint8_t solutionName[256] = {};       // counted, engine character set
  uint8_t primaryOutputName[256] = {};  // counted, engine character set (its output name)
  uint8_t typedExtension[4] = {};       // counted, Windows character set, at most 3 used
  uint8_t optionsRecord[kOptionsRecordSize] = {};
};

struct MarkerStamp {
  MarkerSearch search;
  int32_t slotLength = 0;
  uint8_t value[kLongestMarkerSlot] = {};
};

struct RuntimeStamps {
  MarkerStamp marker[kRuntimeMarkerCount];
};

// Builds every marker's search table and slot value from the values.
void BuildRuntimeStamps(const RuntimeStampValues* values, RuntimeStamps* stamps);
