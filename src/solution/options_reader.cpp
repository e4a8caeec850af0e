#include <cstring>
#include <new>

#include "fslayer/char_tables.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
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

void TakeScript(const char* value, uint8_t* id) {
  // An empty value is how the writer says "no custom script"; looking it up could match a
  // script whose name is empty.
  id[0] = 0;
  if (value[0] == 0) {
    return;
  }
  Str255 name;
  const size_t length = std::strlen(value) > 255 ? 255 : std::strlen(value);
  OSToEngineChars(value, name + 1, static_cast<int32_t>(length));
  name[0] = static_cast<uint8_t>(length);
  FindScriptByName(name, id);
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
// a name cannot hold are replaced.
void TakeExtension(const char* value) {
  char extension[kMaxOptionsValue + 1];
  std::strcpy(extension, value);
  for (char* p = extension; *p != 0; ++p) {
    if (IsForbiddenNameChar(*p)) {
      *p = '_';
    }
  }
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
    TakeScript(value, AboutScriptId());
  } else if (KeyIs(line, "Custom Help")) {
    TakeScript(value, HelpScriptId());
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

void ReadOptionsFile(void* owner, const char* path) {
  uint8_t* buffer = new (std::nothrow) uint8_t[kReadBlock];
  // The splitter holds a whole line (over a kilobyte) and the context the skipped lines;
  // they live on the heap with the buffer.
  OptionsLineSplitter* splitter = new (std::nothrow) OptionsLineSplitter;
  ReadContext* context = new (std::nothrow) ReadContext;
  if (buffer == nullptr || splitter == nullptr || context == nullptr) {
    delete context;
    delete splitter;
    delete[] buffer;
    return;
  }
  context->owner = owner;
  context->lastFileIndex = Solution().fileCount - 1;
  context->path = path;
  context->warnings = 0;
  FileSpec spec = {};
  OSHandle file = kInvalidHandle;
  bool opened = false;
  if (path[0] != 0 && std::strlen(path) < kPathBufferSize) {
    // The spec's name is whatever follows the last separator; the layer opens the file the
    // path names, shortcuts followed.
    MakeFileEntry(path, &spec);
    opened = OSOpen(&spec, &file, kOpenReadOnly) == kNoErr;
  }
  StartOptionsLines(splitter);
  splitter->withoutEquals = ActOnLineWithoutEquals;
  while (opened) {
    int32_t count = kReadBlock;
    const OSErr result = OSRead(file, buffer, &count, -1);
    if (count > 0) {
      FeedOptionsBytes(splitter, buffer, count, ActOnLine, context);
    }
    if (result != kNoErr) {
      break;  // -39 with the last, shorter block, or a failure that ends the reading
    }
  }
  FinishOptionsLines(splitter, ActOnLine, context);
  if (opened) {
    (void)OSClose(file);  // a file only read: its close loses nothing
  }
  FinishReading(context);
  delete context;
  delete splitter;
  delete[] buffer;
}
