// The 31 runtime payloads: resources 1 to 31 of type "FORK" (language 1033) in the tool's
// own program file, each written into the solution folder under its output name.
//   1       the executable: solution name (Windows set) + ".EXE"; markers patched; phase 4
//   2       the user library: "QB_" + typed extension + ".DLL"; markers patched; phase 5
//   3..14   fixed names; phase resource + 3 (6..17)
//   15..18  fixed names; phase resource + 3 (18..21)
//   19..30  fixed names; phase 22
//   31      a fixed name; phase 22
// Resources 3 to 31 are copied byte for byte. A payload the tool has and cannot write ends the
// build whatever its number (runtime_writer.h says why).
#pragma once

#include <cstdint>

inline constexpr int16_t kPayloadCount = 31;

enum class PayloadNaming : uint8_t { kSolutionExecutable, kUserLibrary, kFixedName };

struct PayloadEntry {
  int16_t resource;
  PayloadNaming naming;
  const char* fixedName;  // Windows character set; null unless kFixedName
  int16_t phase;
  bool patchMarkers;
};

// The entry of resource 1..31, or nullptr for any other number.
const PayloadEntry* FindPayloadEntry(int16_t resource);
