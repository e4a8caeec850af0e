// The values the tool stamps into the stand-in runtime executable and its user library.
// Each module carries its own placeholders (stamped_values.cpp is compiled into both); the
// tool finds them by the marker texts they start with and overwrites them in the copy it
// writes into the solution folder. Until then they read as the placeholders themselves.
#pragma once

#include <cstdint>

inline constexpr int kStampedNameSize = 32;  // 31 characters and a 0
inline constexpr int kStampedRecordSize = 90;
inline constexpr int kStampedPrimaryFlagOffset = 41;

struct StampedValues {
  char solutionNameHeld[kStampedNameSize];  // engine character set
  char solutionName[kStampedNameSize];      // Windows character set
  char primaryFile[kStampedNameSize];       // Windows character set
  char userLibrary[11];                     // "QB_" + extension + ".DLL"
  char extension[5];                        // "." + extension
  char extensionLower[5];
  uint16_t wideExtension[5];
  uint16_t wideExtensionLower[5];
  uint16_t wideName[kStampedNameSize];       // 0 units after the name
  uint16_t wideNameBlank[kStampedNameSize];  // spaces after the name
  uint8_t optionsRecord[kStampedRecordSize];
};

// Reads this module's placeholders as they are in memory now.
void ReadStampedValues(StampedValues* values);
