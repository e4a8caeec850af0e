#include <cstring>

#include "engine/vorm.h"
#include "services/full_path.h"
#include "services/path_arguments.h"
#include "shell/startup.h"
#include "solution/database_checks.h"
#include "solution/file_list.h"
#include "solution/input_refusal.h"
#include "solution/options_file.h"

// Every argument is looked at, and every one that cannot be used is named with the reason:
// an argument that does not exist or cannot be opened, one whose name ends in ".qb5" but
// that is no database the tool can use, and every candidate for the options file once there
// is more than one. Any of them refuses the start: no unattended build runs, and the
// headless program ends with its failed-start status. A refused argument is never taken
// into the list nor read as the options file, so a damaged database cannot pass as the
// options file and push the real one out.

namespace {

int32_t PathCount(const CommandLine& commandLine) {
  if (commandLine.arguments != nullptr) {
    return commandLine.argumentCount;
  }
  return CountPathArguments(commandLine.text);
}

// The i-th path (from 1): natively each argument is a text of one path.
void PathAt(const CommandLine& commandLine, int32_t i, char name[kPathBufferSize],
            char path[kPathBufferSize]) {
  if (commandLine.arguments != nullptr) {
    GetPathArgument(1, commandLine.arguments[i - 1], name, path);
    return;
  }
  GetPathArgument(i, commandLine.text, name, path);
}

// The argument as the user gave it, for messages: natively argv, else the path split from
// the text.
const char* ArgumentText(const CommandLine& commandLine, int32_t i, const char* path) {
  return commandLine.arguments != nullptr ? commandLine.arguments[i - 1] : path;
}

bool EndsInQB5(const char* text) {
  const size_t length = std::strlen(text);
  if (length < 4) {
    return false;
  }
  const char* tail = text + length - 4;
  return tail[0] == '.' && (tail[1] | 0x20) == 'q' && (tail[2] | 0x20) == 'b' && tail[3] == '5';
}

struct Intake {
  EngineId id = 0;
  SolutionFileEntry* entries = nullptr;
  int32_t capacity = 0;
  int16_t taken = 0;
  bool refused = false;
  // The one argument that is not a database: the options file.
  char optionsPath[kPathBufferSize] = {};
  char optionsArgument[kPathBufferSize + 64] = {};  // as given, for its message
  bool haveOptions = false;
  bool optionsRefused = false;
};

void Refuse(Intake* intake, const char* argument, const InputRefusal& refusal) {
  ShowInputRefusal(nullptr, argument, refusal);
  intake->refused = true;
}

// A database the engine cannot open is refused too (its open is the build's first step).
void TakeDatabase(Intake* intake, const char* argument, const char* path) {
  if (intake->taken >= intake->capacity) {
    Refuse(intake, argument, RefusalForCode(kErrMemResize));
    return;
  }
  SolutionFileEntry* entry = &intake->entries[intake->taken];
  MakeFileEntry(path, entry);
  OpenFileRecord scratch;
  OSErr opened = kErrNoMemory;
  if (intake->id != 0) {
    opened = LocalOpen(intake->id, entry, &scratch, kOpenReadOnly);
  }
  if (opened != kNoErr) {
    Refuse(intake, argument, RefusalForCode(opened));
    return;
  }
  LocalClose(intake->id);
  ++intake->taken;
}

// An argument that is not a database is the options file when it can be read, and only
// one such argument may be given.
void TakeOptionsCandidate(Intake* intake, const char* argument, const char* path) {
  FileSpec spec;
  MakeFileEntry(path, &spec);
  OSHandle file = kInvalidHandle;
  const OSErr opened = OSOpen(&spec, &file, kOpenReadOnly);
  if (opened != kNoErr) {
    Refuse(intake, argument, RefusalForCode(opened));
    return;
  }
  (void)OSClose(file);  // a file only read: its close loses nothing
  InputRefusal second;
  second.reason = RefusalReason::kSecondOptionsFile;
  if (intake->haveOptions) {
    if (!intake->optionsRefused) {
      Refuse(intake, intake->optionsArgument, second);
      intake->optionsRefused = true;
    }
    Refuse(intake, argument, second);
    return;
  }
  intake->haveOptions = true;
  // Kept as a copy: on Windows the argument is the loop's buffer. A longer one is cut here
  // and again, with "...", in its message.
  const size_t length = strnlen(argument, sizeof intake->optionsArgument - 1);
  std::memcpy(intake->optionsArgument, argument, length);
  intake->optionsArgument[length] = 0;
  std::memcpy(intake->optionsPath, path, sizeof intake->optionsPath);
}

void TakeArgument(Intake* intake, const char* argument, const char* path) {
  char full[kPathBufferSize];
  if (path[0] == 0 || !MakeFullPath(path, full)) {
    // Only an empty argument leaves no path; any other was too long to be one.
    InputRefusal refusal = RefusalForCode(kErrBadName);
    if (argument[0] == 0) {
      refusal = InputRefusal{};
      refusal.reason = RefusalReason::kMissing;
    }
    Refuse(intake, argument, refusal);
    return;
  }
  InputRefusal refusal;
  if (ExamineDatabaseFile(full, &refusal)) {
    TakeDatabase(intake, argument, full);
    return;
  }
  const bool cannotOpen =
      refusal.reason == RefusalReason::kMissing || refusal.reason == RefusalReason::kNotAFile;
  if (cannotOpen || EndsInQB5(argument) || EndsInQB5(full)) {
    Refuse(intake, argument, refusal);
    return;
  }
  TakeOptionsCandidate(intake, argument, full);
}

}  // namespace

void TakeCommandLine(const CommandLine& commandLine) {
  const int32_t n = PathCount(commandLine);
  if (n <= 0) {
    return;  // the options file reader is not called either
  }
  SolutionDescription& s = Solution();
  Intake intake;
  LocalGetNewId(&intake.id);
  const int32_t room = n > INT16_MAX ? INT16_MAX : n;
  (void)MemResize(s.entries,
                  static_cast<uint32_t>(room) *
                      sizeof(SolutionFileEntry));  // the capacity is taken from the size below
  intake.capacity = static_cast<int32_t>(MemSize(s.entries) / sizeof(SolutionFileEntry));
  intake.entries = LockEntries();
  for (int32_t i = 1; i <= n; ++i) {
    char name[kPathBufferSize];
    char path[kPathBufferSize];
    PathAt(commandLine, i, name, path);
    TakeArgument(&intake, ArgumentText(commandLine, i, path), path);
  }
  UnlockEntries();
  if (intake.id != 0) {
    LocalFreeId(intake.id);
  }
  s.fileCount = intake.taken;
  // Without memory for the renamed names beside the entries the list cannot be used: the
  // options file would write names past the block's end.
  if (ResizeFileList(intake.taken) != kNoErr) {
    s.fileCount = 0;
    char name[kPathBufferSize];
    char path[kPathBufferSize];
    PathAt(commandLine, 1, name, path);
    Refuse(&intake, ArgumentText(commandLine, 1, path), RefusalForCode(kErrMemResize));
  }
  SetPrimaryFile(0);
  if (intake.refused) {
    s.startRefused = 1;
  }
  // Two candidates leave none: which of them was meant is not for the tool to guess.
  ReadOptionsFile(nullptr, intake.optionsRefused ? "" : intake.optionsPath,
                  UnreadableOptions::kRefuseStart);
}
