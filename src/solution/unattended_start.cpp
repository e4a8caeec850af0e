#include "solution/unattended_start.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/compare_text.h"
#include "fslayer/paths.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"
#include "solution/build_hand_off.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

void ShowLocationRefusal(void* owner, const char* location, const InputRefusal& refusal) {
  char text[1024];
  FormatInputRefusal(IDS_LOCATION_UNUSABLE, location, refusal, text, sizeof text);
  ShowCautionMessage(owner, text);
}

// The location must fit (a cut one would name another folder) and be an existing folder,
// as the wizard's Finish asks of it.
bool CheckLocation(void* owner, const OptionsFindings& findings) {
  if (findings.locationRefused) {
    ShowLocationRefusal(owner, findings.refusedLocation, RefusalForCode(kErrBadName));
    return false;
  }
  const char* location = Solution().location.directory;
  if (!OSIsDirectory(location)) {
    // What the location is instead, or why it cannot be looked at: a file, a loop of links,
    // an input/output error say more than "a folder was not found".
    InputRefusal refusal = RefusalForCode(kErrDirNotFound);
    const SystemReason why = OSPathProblem(location, true);
    if (why != SystemReason::kNotFound) {
      refusal.systemReason = why;
    }
    ShowLocationRefusal(owner, location, refusal);
    return false;
  }
  return true;
}

// Two files that get one name in the folder (the same file named twice, or two files of one
// name) cannot both be built; the comparison ignores case, as the files page's does. Each
// later file of such a pair is named.
bool CheckOutputNames(void* owner) {
  const int16_t count = Solution().fileCount;
  bool unique = true;
  for (int32_t j = 1; j < count; ++j) {
    uint8_t second[256];
    EntryOutputName(j, second);
    for (int32_t i = 0; i < j; ++i) {
      uint8_t first[256];
      EntryOutputName(i, first);
      if (OSEqualStrNoCase(first, second) != 1) {
        continue;
      }
      InputRefusal refusal;
      const SolutionFileEntry* entries = LockEntries();
      const bool same = OSSameFile(&entries[i], &entries[j]);
      UnlockEntries();
      refusal.reason = same ? RefusalReason::kTakenTwice : RefusalReason::kSameOutputName;
      OSToWindowsChars(second + 1, refusal.text, second[0]);
      refusal.text[second[0]] = 0;
      char path[kPathBufferSize + 256];
      EntryFullPath(j, path);
      ShowInputRefusal(owner, path, refusal);
      unique = false;
      break;
    }
  }
  return unique;
}

}  // namespace

// size must be at least 1, since one byte is kept for the final zero: a field of 8 takes 7
// characters.
void CopyCut(char* field, size_t size, const char* text) {
  const size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  field[length] = 0;
}

void RememberSkippedLine(OptionsFindings* findings, const char* value, const InputRefusal& refusal,
                         SkippedLineMessage message) {
  // Only the first kRememberedSkippedLines lines are kept, but the count goes on rising. Whoever
  // walks the array must therefore limit the count first, as the two functions below do.
  if (findings->skippedCount < kRememberedSkippedLines) {
    SkippedFileLine& line = findings->skipped[findings->skippedCount];
    CopyCut(line.value, sizeof line.value, value);
    line.refusal = refusal;
    line.message = message;
  }
  ++findings->skippedCount;
}

bool CheckUnattendedStart(void* owner, const OptionsFindings& findings) {
  const int32_t shown = findings.skippedCount < kRememberedSkippedLines ? findings.skippedCount
                                                                        : kRememberedSkippedLines;
  for (int32_t i = 0; i < shown; ++i) {
    ShowInputRefusal(owner, findings.skipped[i].value, findings.skipped[i].refusal);
  }
  // One skipped line is enough to refuse the start, even if it came too late to be remembered and
  // shown.
  bool ready = findings.skippedCount == 0;
  // With no file left there are no names to compare, so the check ends here and the location is
  // not examined.
  if (Solution().fileCount == 0) {
    char text[256];
    LoadResourceString(IDS_NO_USABLE_FILE, text, sizeof text);
    ShowCautionMessage(owner, text);
    return false;
  }
  // The check stands before "&& ready" so that it runs even when the start is already refused. The
  // other way round, a skipped line would hide the messages about location and names.
  ready = CheckLocation(owner, findings) && ready;
  ready = CheckOutputNames(owner) && ready;
  return ready;
}

void ShowSkippedLineMessages(void* owner, const OptionsFindings& findings) {
  const int32_t shown = findings.skippedCount < kRememberedSkippedLines ? findings.skippedCount
                                                                        : kRememberedSkippedLines;
  for (int32_t i = 0; i < shown; ++i) {
    const SkippedFileLine& line = findings.skipped[i];
    // A line whose message is neither of the two kinds tested here is passed over silently.
    if (line.message == SkippedLineMessage::kCannotOpen) {
      char text[kPathBufferSize + 128];
      const char* values[] = {line.value};
      FormatResourceString(IDS_CANNOT_OPEN, text, sizeof text, values, 1);
      ShowCautionMessage(nullptr, text);  // as CheckDatabaseFile shows it
    } else if (line.message == SkippedLineMessage::kPathTooLong) {
      HandOffBuildError(owner, kErrBadName);
    }
  }
}
