#include <cstring>
#include <new>

#include "fslayer/char_tables.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "services/full_path.h"
#include "services/warnings.h"
#include "solution/build_hand_off.h"
#include "solution/database_checks.h"
#include "solution/file_list.h"
#include "solution/input_refusal.h"
#include "solution/options_file.h"
#include "solution/options_lines.h"
#include "solution/options_warnings.h"
#include "solution/safe_file_name.h"
#include "solution/solution_extension.h"
#include "solution/solution_name.h"
#include "solution/solution_state.h"
#include "solution/unattended_start.h"

namespace {

constexpr int32_t kReadBlock = 8192;

struct ReadContext {
  void* owner;
  // The entry the last file line stands for: the file it appended, or the entry that already
  // named its file; -1 after a line whose file was skipped, so that the "Renamed File" line
  // after it goes nowhere rather than to another file. Before any file line, the last file
  // already in the list.
  int32_t lastFileIndex;
  OptionsFindings findings;
  const char* path;  // for the warnings
  int32_t warnings;  // how many lines were warned about
};

bool KeyIs(const OptionsLine& line, const char* key) {
  if (line.keyTooLong) {
    return false;
  }
  Str255 wanted;
  OSSetStr(wanted, key);
  return OSEqualStrNoCase(line.key, wanted) != 0;
}

bool OptionOn(const char* value) {
  Str255 text;
  OSSetStr(text, value);
  int32_t number = 0;
  OSStringToNum(text, &number);
  return number != 0;
}

// Our limits for values longer than their fields: a name is cut to what its field holds
// (names carry no path, so a cut name is still a name in the chosen location); a location
// that does not fit is refused, since a cut path would name another folder: the location
// stays as it was, and an unattended build does not start.
constexpr size_t kMaxRenamedName = 254;
constexpr size_t kMaxSolutionName = 255;
constexpr size_t kMaxLocation = kPathBufferSize - 2;  // 258, and the separator after it

void SkipFileLine(ReadContext* context, const char* value, const InputRefusal& refusal,
                  SkippedLineMessage message) {
  RememberSkippedLine(&context->findings, value, refusal, message);
  context->lastFileIndex = -1;
}

// "Primary File" and "Secondary File". The path is made full first, so that a file the
// command line named in another form is found in the list and not taken twice.
void TakeFileLine(ReadContext* context, const char* value, bool primary) {
  char path[kPathBufferSize];
  if (std::strlen(value) >= kPathBufferSize || !MakeFullPath(value, path)) {
    InputRefusal refusal = RefusalForCode(kErrBadName);
    if (value[0] == 0) {
      refusal = InputRefusal{};
      refusal.reason = RefusalReason::kMissing;
    }
    SkipFileLine(context, value, refusal, SkippedLineMessage::kCannotOpen);
    return;
  }
  const int32_t existing = FindInSolution(path);
  if (existing >= 0) {
    context->lastFileIndex = existing;
    return;
  }
  InputRefusal refusal;
  if (!ExamineDatabaseFile(path, &refusal)) {
    const bool missing = refusal.reason == RefusalReason::kMissing;
    SkipFileLine(context, value, refusal,
                 missing ? SkippedLineMessage::kCannotOpen : SkippedLineMessage::kNone);
    return;
  }
  // The primary file has no length limit; a secondary one has AddSolutionFile's, whose
  // message waits with the others until the file has been read.
  if (!primary && std::strlen(path) > static_cast<size_t>(kMaxSolutionPathLength)) {
    SkipFileLine(context, value, RefusalForCode(kErrBadName), SkippedLineMessage::kPathTooLong);
    return;
  }
  const OSErr added = primary ? AppendSolutionFile(path) : AddSolutionFile(context->owner, path);
  if (added != kNoErr) {
    SkipFileLine(context, value, RefusalForCode(added), SkippedLineMessage::kNone);
    return;
  }
  context->lastFileIndex = Solution().fileCount - 1;
  if (primary) {
    SetPrimaryFile(context->lastFileIndex);
  }
}

void TakeRenamedName(ReadContext* context, const char* value) {
  SolutionDescription& s = Solution();
  const int32_t index = context->lastFileIndex;
  if (index < 0 || index >= s.fileCount) {
    return;
  }
  char name[kMaxOptionsValue + 1];
  std::strncpy(name, value, kMaxRenamedName);
  name[kMaxRenamedName] = 0;
  MakeSafeFileName(name, kMaxRenamedName + 1);
  MakeSafeNameEnd(name);
  RenamedName* names = LockRenamedNames();
  StoreCountedField(names[index].text, static_cast<int32_t>(kMaxRenamedName),
                    reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(std::strlen(name)),
                    true);
  UnlockRenamedNames();
  s.renameFiles = 1;
}

void TakeSolutionName(const char* value) {
  SolutionDescription& s = Solution();
  char name[kMaxOptionsValue + 1];
  std::strncpy(name, value, kMaxSolutionName);
  name[kMaxSolutionName] = 0;
  MakeSafeFileName(name, kMaxSolutionName + 1);
  const size_t length = std::strlen(name);
  OSToEngineChars(name, s.solutionName + 1, static_cast<int32_t>(length));
  s.solutionName[0] = static_cast<uint8_t>(length);
  s.solutionName[1 + length] = 0;
  s.nameEdited = 1;
}

void TakeBindingKey(const char* value) {
  SolutionDescription& s = Solution();
  StoreCountedField(s.bindingKey, 31, reinterpret_cast<const uint8_t*>(value),
                    static_cast<int32_t>(std::strlen(value)), true);
  s.createRuntime = s.bindingKey[0] != 0 ? 1 : 0;
}

void TakeExtensionMode(const char* value) {
  Str255 text;
  OSSetStr(text, value);
  Str255 add;
  Str255 remove;
  OSSetStr(add, "Add");
  OSSetStr(remove, "Remove");
  Solution().extensionMode = OSEqualStrNoCase(text, add)      ? kExtensionAdd
                             : OSEqualStrNoCase(text, remove) ? kExtensionRemove
                                                              : kExtensionKeep;
}

// The primary file's name as the list holds it (counted, engine set); empty without one.
void PrimaryFileName(uint8_t name[256]) {
  name[0] = 0;
  const SolutionDescription& s = Solution();
  if (s.fileCount == 0 || s.primaryIndex < 0 || s.primaryIndex >= s.fileCount) {
    return;
  }
  std::memcpy(name, LockEntries()[s.primaryIndex].name, 256);
  UnlockEntries();
}

void LogWithName(int32_t number, const uint8_t* name) {
  // An entry not written is counted and said by the log.
  (void)WriteLogStringWithName(number, name);
}

// A script that is not found leaves the custom script empty, as before, but not unsaid: the
// log gets a line for it (and, when the primary file could not be opened to look, the line
// the primary file page writes for that), and it is a warning, which --strict refuses.
void TakeScript(ReadContext* context, const OptionsLine& line, uint8_t* id) {
  // An empty value is how the writer says "no custom script"; looking it up could match a
  // script whose name is empty.
  id[0] = 0;
  const char* value = line.value;
  if (value[0] == 0) {
    return;
  }
  Str255 name;
  const size_t length = std::strlen(value) > 255 ? 255 : std::strlen(value);
  OSToEngineChars(value, name + 1, static_cast<int32_t>(length));
  name[0] = static_cast<uint8_t>(length);
  const ScriptSearch found = FindScriptByName(name, id);
  if (found == ScriptSearch::kFound) {
    return;
  }
  uint8_t primary[256];
  PrimaryFileName(primary);
  const bool opened = found != ScriptSearch::kPrimaryNotOpened;
  if (!opened) {
    LogWithName(IDS_LOG_PRIMARY_NOT_OPENED, primary);
  }
  LogWithName(IDS_LOG_SCRIPT_NOT_FOUND, name);
  char shown[260];
  OSToWindowsChars(primary + 1, shown, primary[0]);
  shown[primary[0]] = 0;
  context->warnings +=
      WarnScriptNotFound(context->path, line, primary[0] != 0 ? shown : nullptr, opened) ? 1 : 0;
}

// A name of blanks only counts as none, as the primary file page treats it.
void TakeMenuName(const char* value) {
  uint8_t* menu = ScriptsMenuName();
  size_t length = std::strlen(value);
  if (length > kMenuNameCapacity) {
    length = kMenuNameCapacity;
  }
  if (std::strspn(value, " ") >= length) {
    length = 0;
  }
  std::memset(menu, 0, 1 + kMenuNameCapacity);
  OSToEngineChars(value, menu + 1, static_cast<int32_t>(length));
  menu[0] = static_cast<uint8_t>(length);
}

// An extension is no file name of its own ("x.CON" names no device), so only the characters
// a name cannot hold are replaced, and a dot or blank at the end of the three characters
// that count, where it would end every file's name.
void TakeExtension(const char* value) {
  char extension[4] = {};
  std::memcpy(extension, value, strnlen(value, 3));
  MakeSafeExtension(extension);
  SetSolutionExtension(extension);
}

// An empty value sets nothing: the location keeps its default (the primary file's folder);
// a lone separator would name the file-system root. A value that does not fit is refused, since
// a cut path would name another folder; the refusal stands unless a later line sets one.
void TakeLocation(ReadContext* context, const char* value) {
  SolutionDescription& s = Solution();
  const size_t length = std::strlen(value);
  if (length == 0) {
    return;
  }
  if (length > kMaxLocation) {
    context->findings.locationRefused = true;
    CopyCut(context->findings.refusedLocation, sizeof context->findings.refusedLocation, value);
    return;
  }
  context->findings.locationRefused = false;
  std::memcpy(s.location.directory, value, length + 1);
  if (value[length - 1] != kPathSeparator) {
    s.location.directory[length] = kPathSeparator;
    s.location.directory[length + 1] = 0;
  }
  if (!s.nameEdited) {
    UpdateSolutionName();
  }
}

void ActOnLine(void* context, const OptionsLine& line) {
  ReadContext* read = static_cast<ReadContext*>(context);
  SolutionDescription& s = Solution();
  const char* value = line.value;
  read->warnings += WarnValueWithNul(read->path, line) ? 1 : 0;
  if (KeyIs(line, "Primary File")) {
    TakeFileLine(read, value, true);
  } else if (KeyIs(line, "Secondary File")) {
    TakeFileLine(read, value, false);
  } else if (KeyIs(line, "Renamed File")) {
    TakeRenamedName(read, value);
  } else if (KeyIs(line, "Solution Name")) {
    TakeSolutionName(value);
  } else if (KeyIs(line, "Binding Key")) {
    TakeBindingKey(value);
  } else if (KeyIs(line, "Kiosk Mode")) {
    KioskMode() = OptionOn(value) ? 1 : 0;
    read->warnings += WarnFlagValue(read->path, line, KioskMode() != 0) ? 1 : 0;
  } else if (KeyIs(line, "Remove Access")) {
    s.removeAccess = OptionOn(value) ? 1 : 0;
    read->warnings += WarnFlagValue(read->path, line, s.removeAccess != 0) ? 1 : 0;
  } else if (KeyIs(line, "Auto")) {
    s.autoBuild = OptionOn(value) ? 1 : 0;
    read->warnings += WarnFlagValue(read->path, line, s.autoBuild != 0) ? 1 : 0;
  } else if (KeyIs(line, "AddQBExtension")) {
    TakeExtensionMode(value);
    read->warnings += WarnExtensionModeValue(read->path, line) ? 1 : 0;
  } else if (KeyIs(line, "Custom About")) {
    TakeScript(read, line, AboutScriptId());
  } else if (KeyIs(line, "Custom Help")) {
    TakeScript(read, line, HelpScriptId());
  } else if (KeyIs(line, "Rename Script Menu")) {
    TakeMenuName(value);
  } else if (KeyIs(line, "Extension")) {
    TakeExtension(value);
  } else if (KeyIs(line, "Solution Location")) {
    TakeLocation(read, value);
  } else if (!KeyIs(line, "Version")) {
    // Every other key is passed over; "Version", which the writer puts first, silently.
    read->warnings += WarnUnknownKey(read->path, line) ? 1 : 0;
  }
}

void ActOnLineWithoutEquals(void* context, const OptionsLine& line) {
  ReadContext* read = static_cast<ReadContext*>(context);
  read->warnings += WarnLineWithoutEquals(read->path, line) ? 1 : 0;
}

// After the last line. With the auto option on the build starts only when the start check
// finds nothing missing; a refused start creates nothing, and a start already refused by the
// command line stays refused.
void FinishReading(ReadContext* context) {
  SolutionDescription& s = Solution();
  if (context->warnings > 0 && WarningsRefuseStart()) {
    s.startRefused = 1;  // strict: a file with lines the user did not mean builds nothing
  }
  if (AboutScriptId()[0] != 0 || HelpScriptId()[0] != 0 || ScriptsMenuName()[0] != 0) {
    s.customMenus = 1;
  }
  if (!s.autoBuild && !HandOffWithoutAuto()) {
    ShowSkippedLineMessages(context->owner, context->findings);
    return;
  }
  if (CheckUnattendedStart(context->owner, context->findings) && !s.startRefused) {
    s.unattendedBuildResult = HandOffBuild(context->owner);
    return;
  }
  s.startRefused = 1;
  s.unattendedBuildResult = kFinishFailed;
}

}  // namespace

void ReadOptionsFile(void* owner, const char* path, UnreadableOptions unreadable) {
  uint8_t* buffer = new (std::nothrow) uint8_t[kReadBlock];
  // The splitter holds a whole line (over a kilobyte) and the context the skipped lines;
  // they live on the heap with the buffer.
  OptionsLineSplitter* splitter = new (std::nothrow) OptionsLineSplitter;
  ReadContext* context = new (std::nothrow) ReadContext;
  if (buffer == nullptr || splitter == nullptr || context == nullptr) {
    delete context;
    delete splitter;
    delete[] buffer;
    if (unreadable == UnreadableOptions::kRefuseStart && path[0] != 0) {
      ShowInputRefusal(owner, path, RefusalForCode(kErrNoMemory));
      Solution().startRefused = 1;
    }
    return;
  }
  context->owner = owner;
  context->lastFileIndex = Solution().fileCount - 1;
  context->path = path;
  context->warnings = 0;
  FileSpec spec = {};
  OSHandle file = kInvalidHandle;
  OSErr opened = kErrNotFound;  // an empty path names no file
  if (path[0] != 0 && std::strlen(path) >= kPathBufferSize) {
    opened = kErrBadName;
  } else if (path[0] != 0) {
    // The spec's name is whatever follows the last separator; the layer opens the file the
    // path names, shortcuts followed.
    MakeFileEntry(path, &spec);
    opened = OSOpen(&spec, &file, kOpenReadOnly);
  }
  InputRefusal failure;
  if (opened != kNoErr && path[0] != 0) {
    failure = RefusalForCode(opened);
  }
  // A read gives -39 both at the file's end and when it fails; only the length the file had
  // when it was opened tells a short last block from a read that failed before the end.
  uint32_t length = 0;
  if (opened == kNoErr && OSGetEOF(file, &length) != kNoErr &&
      unreadable == UnreadableOptions::kRefuseStart) {
    failure = RefusalForCode(kErrOpFailed);
  }
  StartOptionsLines(splitter);
  splitter->withoutEquals = ActOnLineWithoutEquals;
  uint32_t total = 0;
  while (opened == kNoErr && failure.reason == RefusalReason::kNone) {
    int32_t count = kReadBlock;
    const OSErr result = OSRead(file, buffer, &count, -1);
    if (count > 0) {
      FeedOptionsBytes(splitter, buffer, count, ActOnLine, context);
      total += static_cast<uint32_t>(count);
    }
    if (result != kNoErr) {
      if (total < length) {
        failure.reason = RefusalReason::kUnreadable;
      }
      break;  // -39 with the last, shorter block, or a failure that ends the reading
    }
  }
  if (failure.reason == RefusalReason::kNone || unreadable == UnreadableOptions::kReadAsEmpty) {
    FinishOptionsLines(splitter, ActOnLine, context);
  }
  if (opened == kNoErr) {
    (void)OSClose(file);  // a file only read: its close loses nothing
  }
  if (failure.reason != RefusalReason::kNone && unreadable == UnreadableOptions::kRefuseStart) {
    // The lines read before a failed read stay read; the start is refused all the same, so
    // nothing is built from them.
    ShowInputRefusal(owner, path, failure);
    Solution().startRefused = 1;
  }
  FinishReading(context);
  delete context;
  delete splitter;
  delete[] buffer;
}
