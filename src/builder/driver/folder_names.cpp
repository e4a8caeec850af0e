#include "builder/driver/folder_names.h"

#include <cstring>

#include "builder/driver/solution_folder.h"
#include "builder/runtime/payload_table.h"
#include "builder/runtime/runtime_stamp_gather.h"
#include "builder/runtime/runtime_writer.h"
#include "fslayer/char_tables.h"
#include "fslayer/compare_text.h"
#include "solution/file_list.h"
#include "solution/input_refusal.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

// The name database `index` gets in the folder, counted, Windows character set, as the
// update phase names it (the build makes the extension "qb5" when it writes no runtime).
void DatabaseName(int32_t index, uint8_t out[256]) {
  uint8_t engine[256];
  EntryOutputName(index, engine);
  OSToWindowsChars(engine + 1, reinterpret_cast<char*>(out + 1), engine[0]);
  out[0] = engine[0];
}

void SetText(InputRefusal* refusal, const uint8_t* name) {
  std::memcpy(refusal->text, name + 1, name[0]);
  refusal->text[name[0]] = 0;
}

// The copy phase's names: "x" and the database's index in 8 digits (copy_phase.cpp).
bool IsTemporaryName(const uint8_t* name, int32_t fileCount) {
  if (name[0] != kTemporaryNameLength || (name[1] != 'x' && name[1] != 'X')) {
    return false;
  }
  int64_t index = 0;
  for (int i = 2; i <= kTemporaryNameLength; ++i) {
    if (name[i] < '0' || name[i] > '9') {
      return false;
    }
    index = index * 10 + (name[i] - '0');
  }
  return index < fileCount;
}

bool IsRuntimeFileName(const RuntimeStampValues& values, const uint8_t* name) {
  for (int16_t resource = 1; resource <= kPayloadCount; ++resource) {
    uint8_t runtimeName[256];
    PayloadOutputName(&values, FindPayloadEntry(resource), runtimeName);
    if (OSEqualStrNoCase(name, runtimeName) == 1) {
      return true;
    }
  }
  return false;
}

// As the folder's own check: the folder, its separator and the name stay below a path's
// room.
bool FitsFolder(size_t folderLength, const uint8_t* name) {
  return folderLength + 1 + name[0] < static_cast<size_t>(kPathBufferSize);
}

void RefuseLength(void* owner, const char* shownName, const uint8_t* name, size_t folderLength) {
  InputRefusal refusal;
  refusal.reason = RefusalReason::kPathTooLong;
  SetText(&refusal, name);
  refusal.code = static_cast<OSErr>(folderLength + 1 + name[0]);
  ShowInputRefusal(owner, shownName, refusal);
}

bool CheckDatabases(void* owner, size_t folderLength, const RuntimeStampValues* runtime) {
  const int32_t count = Solution().fileCount;
  bool usable = true;
  for (int32_t index = 0; index < count; ++index) {
    uint8_t name[256];
    DatabaseName(index, name);
    char path[kPathBufferSize + 256];
    EntryFullPath(index, path);
    if (!FitsFolder(folderLength, name)) {
      RefuseLength(owner, path, name, folderLength);
      usable = false;
      continue;
    }
    InputRefusal refusal;
    SetText(&refusal, name);
    if (IsTemporaryName(name, count)) {
      refusal.reason = RefusalReason::kTemporaryName;
    } else if (runtime != nullptr && IsRuntimeFileName(*runtime, name)) {
      refusal.reason = RefusalReason::kRuntimeFileName;
    } else {
      continue;
    }
    ShowInputRefusal(owner, path, refusal);
    usable = false;
  }
  return usable;
}

bool CheckRuntimeFiles(void* owner, size_t folderLength, const RuntimeStampValues& runtime) {
  bool usable = true;
  for (int16_t resource = 1; resource <= kPayloadCount; ++resource) {
    uint8_t name[256];
    PayloadOutputName(&runtime, FindPayloadEntry(resource), name);
    if (!FitsFolder(folderLength, name)) {
      char shown[256];
      std::memcpy(shown, name + 1, name[0]);
      shown[name[0]] = 0;
      RefuseLength(owner, shown, name, folderLength);
      usable = false;
    }
  }
  return usable;
}

}  // namespace

bool CheckNamesInFolder(void* owner, const char* folder) {
  SolutionDescription& s = Solution();
  const size_t folderLength = std::strlen(folder);
  if (s.createRuntime != 0) {
    RuntimeStampValues runtime;
    GatherRuntimeStampValues(&runtime);
    const bool databases = CheckDatabases(owner, folderLength, &runtime);
    return CheckRuntimeFiles(owner, folderLength, runtime) && databases;
  }
  // Without a runtime the build gives the files the extension "qb5" (BuildSolution); the
  // names are taken with it, and the extension the user typed is put back.
  uint8_t typed[sizeof s.extensionTyped];
  uint8_t engine[sizeof s.extensionEngine];
  uint8_t wide[sizeof s.extensionWide];
  std::memcpy(typed, s.extensionTyped, sizeof typed);
  std::memcpy(engine, s.extensionEngine, sizeof engine);
  std::memcpy(wide, s.extensionWide, sizeof wide);
  SetSolutionExtension("qb5");
  const bool databases = CheckDatabases(owner, folderLength, nullptr);
  std::memcpy(s.extensionTyped, typed, sizeof typed);
  std::memcpy(s.extensionEngine, engine, sizeof engine);
  std::memcpy(s.extensionWide, wide, sizeof wide);
  return databases;
}
