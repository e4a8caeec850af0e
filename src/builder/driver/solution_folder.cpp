#include "builder/driver/solution_folder.h"

#include <cstdio>
#include <cstring>

#include "builder/driver/build_state.h"
#include "builder/driver/folder_ops.h"
#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// The candidate path for `number` (0: without a number). False when it, its separator and
// a temporary file name would not fit a path: every file of the build lives in this folder,
// so a folder that leaves no room for them is refused before anything is made.
bool FolderCandidate(int number, char path[kPathBufferSize]) {
  const SolutionDescription& s = Solution();
  char name[256];
  OSToWindowsChars(s.solutionName + 1, name, s.solutionName[0]);
  name[s.solutionName[0]] = 0;
  char suffix[64];
  LoadResourceString(IDS_FOLDER_SUFFIX, suffix, sizeof suffix);
  char prefix[16] = "";
  if (number > 0) {
    std::snprintf(prefix, sizeof prefix, "%d-", number);
  }
  char candidate[1024];
  const int length = std::snprintf(candidate, sizeof candidate, "%s%s%s%s", s.location.directory,
                                   prefix, name, suffix);
  if (length < 0 || length + 1 + kTemporaryNameLength >= kPathBufferSize) {
    return false;
  }
  std::memcpy(path, candidate, static_cast<size_t>(length) + 1);
  return true;
}

}  // namespace

OSErr MakeSolutionFolder() {
  FileSpec& folder = Build().folder;
  folder = FileSpec{};
  OSErr result = kErrCreateFailed;
  for (int number = 0; number <= kMaxFolderNumber; ++number) {
    char path[kPathBufferSize];
    if (!FolderCandidate(number, path)) {
      // Longer numbers only make the path longer: none of the others fits either.
      return kErrBadName;
    }
    bool taken = false;
    result = MakeFolder(path, &taken);
    if (result == kNoErr) {
      const size_t length = std::strlen(path);
      path[length] = kPathSeparator;
      path[length + 1] = 0;
      std::memcpy(&folder, &Solution().location, sizeof folder);
      std::memcpy(folder.directory, path, length + 2);
      return kNoErr;
    }
    // Only a name that is taken moves the rule on to the next number: any other refusal (an
    // input/output error, a full disk, a location that cannot be written) would meet every
    // other name too, and the build would end in "1-" folders it was never asked for.
    if (!taken) {
      return result;
    }
  }
  return result;
}

OSErr PlanSolutionFolder(char path[kPathBufferSize]) {
  for (int number = 0; number <= kMaxFolderNumber; ++number) {
    if (!FolderCandidate(number, path)) {
      return kErrBadName;
    }
    FileSpec spec;
    MakeFileEntry(path, &spec);
    if (!OSExists(&spec)) {
      return kNoErr;
    }
  }
  return kErrCreateFailed;
}

bool RemoveSolutionFolder(const FileSpec* folderSpec) {
  // The files are deleted by their full paths rather than after making the folder the
  // current directory: the outcome is the same, and the process's current directory, which
  // relative paths elsewhere depend on, never changes.
  if (folderSpec->directory[0] == 0) {
    return true;
  }
  char left[kPathBufferSize + 256] = "";
  if (DeleteFilesInFolder(folderSpec->directory, left) &&
      RemoveEmptyFolder(folderSpec->directory)) {
    return true;
  }
  // A folder that keeps no file of the build's but will not go (a folder of someone else's
  // inside it, a removal refused) is named itself.
  if (std::strncmp(left, folderSpec->directory, sizeof folderSpec->directory) == 0 ||
      std::strlen(left) == 0) {
    std::snprintf(left, sizeof left, "%s", folderSpec->directory);
  }
  const char* values[] = {left};
  char text[640];
  const int32_t length = FormatResourceString(IDS_FOLDER_NOT_REMOVED, text, sizeof text, values, 1);
  ShowCautionMessage(nullptr, text);
  ErrorLogState& log = ErrorLog();
  (void)WriteLogEntry(&log.spec, &log.reference, text,
                      length);  // an entry not written is counted and said at the end
  return false;
}
