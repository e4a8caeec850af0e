#include "solution/database_checks.h"

#include <cstring>

#include "engine/vorm.h"
#include "fslayer/char_tables.h"
#include "fslayer/paths.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/full_path.h"
#include "services/user_message.h"
#include "solution/file_list.h"

namespace {

// The count is tested first, so six bytes are there to compare: "Pro 5.0" passes, "Pro 5" is too
// short.
bool HasSupportedVersion(const uint8_t* version) {
  return version[0] >= 6 && std::memcmp(version + 1, "Pro 5.", 6) == 0;
}

}  // namespace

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
  return HasSupportedVersion(version);
}

bool ExamineDatabaseFile(const char* path, InputRefusal* refusal) {
  *refusal = InputRefusal{};
  if (std::memchr(path, 0, kPathBufferSize) == nullptr) {
    *refusal = RefusalForCode(kErrBadName);
    return false;
  }
  if (path[0] == 0 || !OSPathExists(path)) {
    refusal->reason = RefusalReason::kMissing;
    // A path the system could not look at (an input/output error, a folder in it that is a
    // file) is not one that does not exist.
    const SystemReason why = path[0] == 0 ? SystemReason::kNone : OSPathProblem(path, false);
    if (why != SystemReason::kNotFound) {
      refusal->systemReason = why;
    }
    return false;
  }
  if (!IsPlainFile(path)) {
    refusal->reason = RefusalReason::kNotAFile;
    // A loop of links, a link to nothing or a path the medium cannot answer for is not "a
    // folder or a device": the platform's cause is said instead.
    const SystemReason why = OSPathProblem(path, false);
    if (why != SystemReason::kIsAFolder && why != SystemReason::kIsADevice) {
      refusal->systemReason = why;
    }
    return false;
  }
  SolutionFileEntry scratch;
  MakeFileEntry(path, &scratch);
  uint8_t version[256] = {};
  OSClearLastFailure();
  const OSErr checked = LocalVOCheck(&scratch, version);
  if (checked != kNoErr) {
    // A file whose every read fails is no "file that is not a database": the refused read
    // is the cause.
    *refusal = RefusalForFailedCall(checked);
    return false;
  }
  if (!HasSupportedVersion(version)) {
    refusal->reason = RefusalReason::kOtherVersion;
    OSToWindowsChars(version + 1, refusal->text, version[0]);
    refusal->text[version[0]] = 0;
    return false;
  }
  return true;
}

int32_t FindInSolution(const char* path) {
  SolutionFileEntry scratch;
  MakeFileEntry(path, &scratch);
  const SolutionDescription& s = Solution();
  const SolutionFileEntry* entries = LockEntries();
  int32_t found = -1;
  // Goes from the end and stops at the first match: with the same file at 1 and 3 the answer is 3.
  for (int32_t i = s.fileCount - 1; i >= 0 && found < 0; --i) {
    if (OSSameFile(&scratch, &entries[i])) {
      found = i;
    }
  }
  UnlockEntries();
  return found;
}

bool IsInSolution(const char* path) {
  return FindInSolution(path) >= 0;
}
