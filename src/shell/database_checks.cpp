/*
 * Decides whether one path can join the solution. Each path is first turned into a scratch entry,
 * and the version test or the same-file comparison then runs on that entry, so the solution's own
 * list stays unchanged.
 */
#include "shell/database_checks.h"

#include <cstring>

#include "engine/vorm.h"
#include "fslayer/paths.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "shell/user_message.h"
#include "solution/file_list.h"

bool CheckDatabaseFile(const char* path) {
  if (!OSPathExists(path)) {
    char text[kPathBufferSize + 128];
    const char* values[] = {path};
    FormatResourceString(IDS_CANNOT_OPEN, text, sizeof text, values, 1);
    ShowCautionMessage(nullptr, text);
    return false;
  }
  SolutionFileEntry scratch;
  MakeFileEntry(path, &scratch);
  return IsSupportedDatabase(&scratch);
}

bool IsSupportedDatabase(SolutionFileEntry* entry) {
  uint8_t version[256] = {};
  if (LocalVOCheck(entry, version) != kNoErr) {
    return false;
  }
  // The first byte is the text's length: "Pro 5" gives 5 and is refused before the compare, "Pro
  // 5.0" gives 7 and passes.
  return version[0] >= 6 && std::memcmp(version + 1, "Pro 5.", 6) == 0;
}

bool IsInSolution(const char* path) {
  SolutionFileEntry scratch;
  MakeFileEntry(path, &scratch);
  const SolutionDescription& s = Solution();
  const SolutionFileEntry* entries = LockEntries();
  bool found = false;
  // A match ends the loop through the flag instead of a return, so UnlockEntries is reached on
  // both outcomes.
  for (int32_t i = s.fileCount - 1; i >= 0 && !found; --i) {
    found = OSSameFile(&scratch, &entries[i]);
  }
  UnlockEntries();
  return found;
}
