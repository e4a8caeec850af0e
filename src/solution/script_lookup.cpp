// The primary file keeps its scripts in two directories: [17, 3] holds one entry per script
// whose value is the script's id (itself a key path of at most 7 bytes), and [17, 5] + id +
// [1] holds the script's name, a counted string in the engine character set.
#include <cstring>

#include "engine/vorm.h"
#include "fslayer/compare_text.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/options_record.h"
#include "solution/solution_state.h"

namespace {

constexpr uint8_t kScriptListPath[] = {4, 1, 17, 1, 3};
constexpr uint8_t kScriptNamesPath[] = {4, 1, 17, 1, 5};

// Walks the script list through `list` and names through `names`; true when found.
bool SearchScripts(EngineId list, EngineId names, const uint8_t* name, uint8_t* id) {
  uint8_t scriptId[256];
  uint8_t scriptName[256];
  while (LocalNext(list, nullptr, scriptId, nullptr)) {
    // An id longer than the options record's field cannot be a script of ours.
    if (scriptId[0] == 0 || scriptId[0] > kScriptIdCapacity) {
      continue;
    }
    uint8_t namePath[kScriptIdCapacity + 3];
    std::memcpy(namePath, scriptId, static_cast<size_t>(scriptId[0]) + 1);
    namePath[1 + scriptId[0]] = 1;
    namePath[2 + scriptId[0]] = 1;
    namePath[0] = static_cast<uint8_t>(scriptId[0] + 2);
    if (LocalGet(names, namePath, scriptName, nullptr) && OSEqualStrNoCase(name, scriptName)) {
      std::memcpy(id, scriptId, static_cast<size_t>(scriptId[0]) + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

ScriptSearch FindScriptByName(const uint8_t* name, uint8_t* id) {
  std::memset(id, 0, kScriptIdCapacity + 1);
  const SolutionDescription& s = Solution();
  if (s.fileCount == 0 || s.primaryIndex < 0 || s.primaryIndex >= s.fileCount) {
    return ScriptSearch::kNoPrimaryFile;
  }
  // A copy of the entry: the engine keeps the spec it opened while the file is open, and the
  // list block may not stay locked that long.
  SolutionFileEntry primary;
  std::memcpy(&primary, &LockEntries()[s.primaryIndex], sizeof primary);
  UnlockEntries();

  EngineId database = 0;
  LocalGetNewId(&database);
  if (database == 0) {
    return ScriptSearch::kPrimaryNotOpened;
  }
  OpenFileRecord record;
  if (LocalOpen(database, &primary, &record, 1) != kNoErr) {
    LocalFreeId(database);
    return ScriptSearch::kPrimaryNotOpened;
  }
  EngineId list = 0;
  EngineId names = 0;
  LocalGetNewId(&list);
  LocalGetNewId(&names);
  // A file without the script directories holds no script; without the ids to look, the
  // file could not be looked in.
  ScriptSearch result =
      list != 0 && names != 0 ? ScriptSearch::kNotFound : ScriptSearch::kPrimaryNotOpened;
  if (list != 0 && names != 0 && LocalGetPtr(database, kScriptListPath, list) &&
      LocalGetPtr(database, kScriptNamesPath, names) && SearchScripts(list, names, name, id)) {
    result = ScriptSearch::kFound;
  }
  if (names != 0) {
    LocalFreeId(names);
  }
  if (list != 0) {
    LocalFreeId(list);
  }
  LocalClose(database);
  LocalFreeId(database);
  return result;
}
