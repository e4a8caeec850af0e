#include "builder/runtime/runtime_stamp.h"

#include <cstring>
#include <initializer_list>

#include "fslayer/char_tables.h"

namespace {

constexpr int32_t kNameSlotCharacters = 31;

struct MarkerPattern {
  const char* bytes;
  int32_t length;
  int32_t slotLength;
};

// The wide markers are spelled out as their UTF-16LE bytes; the two long ones lack their
// final high byte, as the payloads are searched for them that way.
constexpr MarkerPattern kMarkerPatterns[kRuntimeMarkerCount] = {
    {"QBRSRC.DLL", 10, 10},
    {".USR", 4, 4},
    {".usr", 4, 4},
    {".\0U\0S\0R\0", 8, 8},
    {".\0u\0s\0r\0", 8, 8},
    {"UFSS56789", 9, 32},
    {"UFSN567890", 10, 32},
    {"U\0F\0S\0N\0"
     "5\0"
     "6\0"
     "7\0"
     "8\0"
     "9\0"
     "0",
     19, 62},
    {"U\0F\0S\0B\0"
     "5\0"
     "6\0"
     "7\0"
     "8\0"
     "9\0"
     "0",
     19, 62},
    {"UFSNN6789", 9, 32},
    {"Y\0\x04UFST\0\0\0", 10, kOptionsRecordSize},
};

enum MarkerIndex {
  kUserLibraryName,
  kExtensionUpper,
  kExtensionLower,
  kWideExtensionUpper,
  kWideExtensionLower,
  kPrimaryName,
  kSolutionNameHeld,
  kWideSolutionName,
  kWideSolutionNameBlank,
  kSolutionName,
  kOptionsRecord,
};

int32_t CappedNameLength(const uint8_t* counted) {
  return counted[0] < kNameSlotCharacters ? counted[0] : kNameSlotCharacters;
}

// Characters 1..31 of a counted string, converted to the Windows set when asked, then 0
// bytes to the end of the 32-byte slot.
void FillNarrowName(const uint8_t* counted, bool toWindows, uint8_t* slot) {
  const int32_t length = CappedNameLength(counted);
  std::memcpy(slot, counted + 1, static_cast<size_t>(length));
  if (toWindows) {
    OSToWindowsChars(slot, slot, length);
  }
}

void FillWideName(const uint8_t* engineName, uint8_t padding, uint8_t* slot) {
  uint8_t windowsName[kNameSlotCharacters];
  const int32_t length = CappedNameLength(engineName);
  OSToWindowsChars(engineName + 1, windowsName, length);
  for (int32_t unit = 0; unit < kNameSlotCharacters; ++unit) {
    slot[2 * unit] = unit < length ? windowsName[unit] : padding;
    slot[2 * unit + 1] = 0;
  }
}

// A typed extension of fewer than three characters (only an options file can give one) is
// written with the characters it has and 0 bytes after them: the ".USR" slots then read as
// the shorter extension, like the wide form, and the library name keeps ".DLL" right after
// the extension so that it names the file the writer gives resource 2.
void FillExtensionSlots(const uint8_t* typed, RuntimeStamps* stamps) {
  const int32_t length = typed[0] < 3 ? typed[0] : 3;
  uint8_t* library = stamps->marker[kUserLibraryName].value;
  std::memcpy(library, "QB_", 3);
  std::memcpy(library + 3, typed + 1, static_cast<size_t>(length));
  std::memcpy(library + 3 + length, ".DLL", 4);

  for (int index : {kExtensionUpper, kExtensionLower}) {
    uint8_t* slot = stamps->marker[index].value;
    slot[0] = '.';
    std::memcpy(slot + 1, typed + 1, static_cast<size_t>(length));
  }
  for (int index : {kWideExtensionUpper, kWideExtensionLower}) {
    uint8_t* slot = stamps->marker[index].value;
    slot[0] = '.';
    for (int32_t unit = 0; unit < length; ++unit) {
      slot[2 + 2 * unit] = typed[1 + unit];
    }
  }
}

}  // namespace

void BuildRuntimeStamps(const RuntimeStampValues* values, RuntimeStamps* stamps) {
  for (int index = 0; index < kRuntimeMarkerCount; ++index) {
    const MarkerPattern& pattern = kMarkerPatterns[index];
    MarkerStamp& stamp = stamps->marker[index];
    BuildMarkerSearch(reinterpret_cast<const uint8_t*>(pattern.bytes), pattern.length,
                      &stamp.search);
    stamp.slotLength = pattern.slotLength;
    std::memset(stamp.value, 0, sizeof stamp.value);
  }
  FillExtensionSlots(values->typedExtension, stamps);
  FillNarrowName(values->primaryOutputName, true, stamps->marker[kPrimaryName].value);
  FillNarrowName(values->solutionName, false, stamps->marker[kSolutionNameHeld].value);
  FillWideName(values->solutionName, 0, stamps->marker[kWideSolutionName].value);
  FillWideName(values->solutionName, ' ', stamps->marker[kWideSolutionNameBlank].value);
  FillNarrowName(values->solutionName, true, stamps->marker[kSolutionName].value);

  uint8_t* record = stamps->marker[kOptionsRecord].value;
  std::memcpy(record, values->optionsRecord, kOptionsRecordSize);
  // The runtime's copy is never the primary file's, whatever the description held last.
  record[kOptionsPrimaryFlagOffset] = 0;
}
