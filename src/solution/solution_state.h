// The solution library (zuz_solution): the description below, the naming rule, the options
// file and the checks on inputs; it uses the services, the string table, the engine and the
// file layer, and reaches the build only through build_hand_off.h.
//
// The solution description: the one in-memory record of the solution being gathered, from
// start-up to the end of the process. Start-up gives it its defaults, the wizard pages and
// the options file edit it, the builder reads it.
//
// Character sets: entry names, the primary name, the solution name, the template, the
// engine form of the extension and the Scripts menu name are in the engine character set;
// renamed names, directories, the binding key, the typed extension and script names shown
// to the user are in the Windows character set.
#pragma once

#include <cstdint>

#include "fslayer/counted_string.h"
#include "fslayer/file_specs.h"
#include "fslayer/memory_blocks.h"
#include "solution/options_record.h"

// A solution file entry has exactly the layout of a file spec, so it goes unchanged to
// LocalOpen and the file operations.
using SolutionFileEntry = FileSpec;

// One slot of the renamed-names block: length byte (0 = not renamed), the new name in the
// Windows character set, a zero byte after it.
struct RenamedName {
  uint8_t text[256];
};
static_assert(sizeof(RenamedName) == 256);

enum : int16_t { kExtensionKeep = 0, kExtensionAdd = 1, kExtensionRemove = 2 };

struct SolutionDescription {
  // File list: `fileCount` entries and as many renamed names, in the order they were added.
  int16_t fileCount = 0;
  MemHandle entries = nullptr;       // SolutionFileEntry[fileCount] (or more room)
  MemHandle renamedNames = nullptr;  // RenamedName[fileCount] (or more room)

  int32_t primaryIndex = 0;
  Str255 primaryName = {};
  char primaryDirectory[kPathBufferSize] = {};

  // Its directory is the solution location, where the build makes the solution folder; the
  // build copies the spec for the folder and never changes this one.
  FileSpec location = {};

  uint8_t solutionName[257] = {};  // counted, then a zero byte
  uint8_t nameTemplate[257] = {};  // counted; IDS_SOLUTION_NAME_TEMPLATE, loaded on first use

  uint8_t createRuntime = 0;
  uint8_t renameFiles = 0;
  uint8_t removeAccess = 0;
  uint8_t customMenus = 0;
  uint8_t autoBuild = 0;
  uint8_t nameEdited = 0;
  int16_t extensionMode = kExtensionKeep;

  uint8_t bindingKey[33] = {};  // counted, at most 31 characters, then a zero byte

  uint8_t extensionTyped[5] = {};   // counted, at most 3, then a zero byte
  uint8_t extensionEngine[5] = {};  // the same in the engine character set
  uint8_t extensionWide[9] = {};    // 8, then "." and three 16-bit little-endian units

  // Names of the custom scripts as shown to the user: counted, then a zero byte. Their ids,
  // the kiosk flag and the Scripts menu name live in the options record.
  uint8_t aboutScriptName[257] = {};
  uint8_t helpScriptName[257] = {};

  uint8_t optionsRecord[kOptionsRecordLength] = {};

  // What FinishSolution answered when an options file started a build; 0 also when none ran.
  int16_t unattendedBuildResult = 0;
  // 1 once the start was refused: a command-line argument that cannot be used, or, with the
  // auto option on, an options file whose files, location or file list cannot be built.
  // No unattended build runs then, and nothing is created.
  uint8_t startRefused = 0;
};

SolutionDescription& Solution();

// The defaults of start-up. The file list blocks are left alone (AllocateFileList makes
// them); the binding key becomes IDS_DEFAULT_BINDING_KEY.
void SetSolutionDefaults();
// Both list blocks with 4 zero bytes each; false when there is no memory.
[[nodiscard]] bool AllocateFileList();
// Frees both list blocks and forgets the list.
void DisposeSolution();

// Fields held inside the options record.
inline uint8_t& KioskMode() {
  return Solution().optionsRecord[kRecordKioskOffset];
}
inline uint8_t* AboutScriptId() {
  return Solution().optionsRecord + kRecordAboutIdOffset;
}
inline uint8_t* HelpScriptId() {
  return Solution().optionsRecord + kRecordHelpIdOffset;
}
inline uint8_t* ScriptsMenuName() {
  return Solution().optionsRecord + kRecordMenuNameOffset;
}

// Copies a counted string into a field of `capacity` characters, cutting it there. The
// field must have room for capacity + 1 bytes (capacity + 2 with `terminate`).
void StoreCountedField(uint8_t* field, int32_t capacity, const uint8_t* text, int32_t length,
                       bool terminate);
