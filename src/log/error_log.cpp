#include "log/error_log.h"

#include <cstdio>
#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/system_failure.h"
#include "log/exclusive_create.h"
#include "log/time_of_day.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/output_target.h"
#include "services/program_folder.h"
#include "services/user_message.h"

namespace {

bool KeepsNoLog(const FileSpec* spec) {
  return spec->name[0] == 0 && spec->name[1] == 0;
}

void KeepNoLog(FileSpec* spec) {
  spec->name[0] = 0;
  spec->name[1] = 0;
}

constexpr char kLineBreak[2] = {'\r', '\n'};

// Between the notice's text and the log's path: a line of its own in the dialog; a blank
// natively, where a message is one line of standard error.
#ifdef _WIN32
constexpr char kNoticePathBreak[] = "\r\n";
#else
constexpr char kNoticePathBreak[] = " ";
#endif

char* ExplicitPath() {
  static char path[kPathBufferSize] = {};
  return path;
}

// The user's log, opened by PrepareErrorLog and taken over by StartErrorLog, so that the file
// is opened once and never made anew.
OSHandle& PreparedHandle() {
  static OSHandle handle = kInvalidHandle;
  return handle;
}

void ClosePreparedHandle() {
  if (PreparedHandle() != kInvalidHandle) {
    (void)OSClose(PreparedHandle());  // nothing was written through it
    PreparedHandle() = kInvalidHandle;
  }
}

// Why the log cannot be kept at `path`: remembered for the front end, which says it.
// `from`, cut to what `to` holds.
void CopyCut(char* to, size_t size, const char* from) {
  const size_t length = strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = 0;
}

void NoteProblem(const char* path, const char* reason) {
  ErrorLogState& log = ErrorLog();
  CopyCut(log.problemPath, sizeof log.problemPath, path);
  CopyCut(log.problem, sizeof log.problem, reason);
}

void NoteProblemAt(const FileSpec* spec, const char* reason) {
  char path[kPathBufferSize];
  if (!OSBuildPath(spec, path)) {
    path[0] = 0;
  }
  NoteProblem(path, reason);
}

void NoteSystemProblemAt(const FileSpec* spec, const char* what, int32_t error) {
  char cause[160];
  DescribeSystemError(error, cause, sizeof cause);
  char reason[sizeof ErrorLog().problem];
  std::snprintf(reason, sizeof reason, "%s: %s", what, cause);
  NoteProblemAt(spec, reason);
}

// The result code of a file call on the log as the reason it gives.
void NoteCodeProblemAt(const FileSpec* spec, const char* what, OSErr code) {
  const char* meaning = ResultCodeMeaning(code);
  char reason[sizeof ErrorLog().problem];
  if (code == kErrBusy) {
    // What a refused delete or open of the log means in practice: it is open elsewhere.
    std::snprintf(reason, sizeof reason,
                  "%s: another program holds it open (another run of the tool?)", what);
  } else if (meaning != nullptr) {
    std::snprintf(reason, sizeof reason, "%s: %s (error %d)", what, meaning, code);
  } else {
    std::snprintf(reason, sizeof reason, "%s: error %d", what, code);
  }
  NoteProblemAt(spec, reason);
}

// The user's log: opened where it is, cut when it is a plain file, and kept open for
// StartErrorLog. False (with the problem noted) when it cannot be opened.
bool OpenUserLog(FileSpec* spec) {
  ErrorLogState& log = ErrorLog();
  OutputTarget target;
  const int32_t error = OpenOutputTarget(ExplicitPath(), &target);
  if (error != 0) {
    char cause[160];
    DescribeSystemError(error, cause, sizeof cause);
    NoteProblem(ExplicitPath(), cause);
    return false;
  }
  PreparedHandle() = target.handle;
  log.plainFile = target.kind == OutputTargetKind::kPlainFile ? 1 : 0;
  if (!OSBuildPath(spec, log.path)) {
    log.path[0] = 0;
  }
  return true;
}

// One entry's parts in order; a failing write ends the entry there.
OSErr WriteEntryParts(OSHandle reference, const void* text, int32_t count) {
  OSErr result = OSWrite(reference, kLineBreak, 2, -1);
  if (result != kNoErr) {
    return result;
  }
  TimeOfDay now;
  ReadTimeOfDay(&now);
  char stamp[13];
  FormatLogStamp(now, stamp);
  result = OSWrite(reference, stamp, sizeof stamp, -1);
  if (result != kNoErr) {
    return result;
  }
  if (count > 0) {
    result = OSWrite(reference, text, count, -1);
    if (result != kNoErr) {
      return result;
    }
  }
  return OSWrite(reference, kLineBreak, 2, -1);
}

}  // namespace

ErrorLogState& ErrorLog() {
  static ErrorLogState state;
  return state;
}

int32_t LoadCountedString(uint8_t* out, int32_t number) {
  // The loader gets 254 bytes: 253 characters and its terminating zero.
  const int32_t length = LoadResourceString(number, reinterpret_cast<char*>(out + 1), 254);
  out[0] = static_cast<uint8_t>(length);
  return length;
}

OSErr WriteLogStringWithName(int32_t number, const uint8_t* name) {
  uint8_t text[256];
  LoadCountedString(text, number);
  const int32_t room = 255 - text[0];
  const int32_t take = name[0] < room ? name[0] : room;
  std::memcpy(text + 1 + text[0], name + 1, static_cast<size_t>(take));
  text[0] = static_cast<uint8_t>(text[0] + take);
  return WriteLogEntry(&ErrorLog().spec, &ErrorLog().reference, text + 1, text[0]);
}

void SetErrorLogPath(const char* path) {
  char* kept = ExplicitPath();
  kept[0] = 0;
  if (path != nullptr && std::strlen(path) < kPathBufferSize) {
    std::strcpy(kept, path);
  }
}

void PrepareErrorLog(FileSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  ErrorLogState& log = ErrorLog();
  log.path[0] = 0;
  log.problem[0] = 0;
  log.problemPath[0] = 0;
  log.plainFile = 0;
  log.userPath = ExplicitPath()[0] != 0 ? 1 : 0;
  ClosePreparedHandle();
  if (log.userPath) {
    // A path that names no file the layer can name, or that cannot be opened, keeps no log,
    // as the usual place does when it cannot be written; the path stays empty and the
    // problem says why, so the caller can say so.
    if (!OSSpecOfPath(ExplicitPath(), spec)) {
      NoteProblem(ExplicitPath(), "the name is empty or too long for a file");
      KeepNoLog(spec);
      return;
    }
    if (!OpenUserLog(spec)) {
      KeepNoLog(spec);
    }
    return;
  }
  if (!GetToolFilesFolder(spec->directory)) {
    // The program's folder, or the user's folder for the tool where the program's cannot be
    // written; where neither can, no log at all.
    char folder[kPathBufferSize];
    if (!GetProgramFolder(folder)) {
      folder[0] = 0;
    }
    // The log's usual place, as the message names it; cut where the folder is too long.
    char path[kPathBufferSize + 16];
    std::snprintf(path, sizeof path, "%sError Log.txt", folder);
    NoteProblem(path,
                "neither the program's folder nor the user's folder for the tool can be "
                "written");
    KeepNoLog(spec);
    return;
  }
  if (LoadCountedString(spec->name, IDS_ERROR_LOG_NAME) == 0) {
    NoteProblem(spec->directory, "the log's name is missing from the program's strings");
    KeepNoLog(spec);
    return;
  }
  if (OSExists(spec)) {
    const OSErr removed = OSDelete(spec);
    if (removed != kNoErr) {
      NoteCodeProblemAt(spec, "the log of an earlier run cannot be removed", removed);
      KeepNoLog(spec);
      return;
    }
  }
  const int32_t created = CreateLogFile(spec);
  if (created != 0) {
    NoteSystemProblemAt(spec, "it cannot be created", created);
    KeepNoLog(spec);
    return;
  }
  const OSErr tested = OSDelete(spec);
  if (tested != kNoErr) {
    NoteCodeProblemAt(spec, "the new log cannot be removed again", tested);
    KeepNoLog(spec);
    return;
  }
  log.plainFile = 1;
  if (!OSBuildPath(spec, log.path)) {
    log.path[0] = 0;
  }
}

int32_t CreateLogFile(const FileSpec* spec) {
  // The user's log is open already: it is never made anew.
  if (KeepsNoLog(spec) || PreparedHandle() != kInvalidHandle) {
    return 0;
  }
  char path[kPathBufferSize];
  if (!OSBuildPath(spec, path)) {
    return -1;
  }
  return CreateFileExclusively(path);
}

OSErr StartErrorLog(FileSpec* spec, OSHandle* reference) {
  if (KeepsNoLog(spec)) {
    return kNoErr;
  }
  ErrorLog().stopped = 0;
  if (PreparedHandle() != kInvalidHandle) {
    *reference = PreparedHandle();
    PreparedHandle() = kInvalidHandle;
  } else {
    const OSErr opened = OSOpen(spec, reference, kOpenReadWrite);
    if (opened != kNoErr) {
      // The spec still names the file, so later writes fail and still ask for the notice;
      // the front end says why the log is missing, and no path is given as the log's.
      NoteCodeProblemAt(spec, "it cannot be opened", opened);
      ErrorLog().path[0] = 0;
      return opened;
    }
  }
  const OSErr written = WriteLogString(spec, reference, IDS_LOG_STARTED);
  ErrorLog().entriesWritten = 0;
  ErrorLog().entryCount = 0;
  ErrorLog().unwrittenCount = 0;
  return written;
}

namespace {

// The log is a side channel: a write it fails does not take the place of the refused call
// that a build error message is about to name (system_failure.h).
class KeptLayerFailure {
 public:
  KeptLayerFailure() : kept_(OSLastFailure()) {}
  ~KeptLayerFailure() { OSRestoreLastFailure(kept_); }
  KeptLayerFailure(const KeptLayerFailure&) = delete;
  KeptLayerFailure& operator=(const KeptLayerFailure&) = delete;

 private:
  LayerFailure kept_;
};

}  // namespace

OSErr WriteLogEntry(const FileSpec* spec, const OSHandle* reference, const void* text,
                    int32_t count) {
  if (KeepsNoLog(spec) || reference == nullptr) {
    return kNoErr;
  }
  const KeptLayerFailure kept;
  // Whether or not the writes succeed, something was meant for the log: the notice says so.
  ErrorLog().entriesWritten = 1;
  // Only an entry that is in the file counts as one: "3 entries in the error log" must be
  // true of the file (the log first made counted every entry meant for it). An entry that
  // could not be written is counted apart, so that it can be said rather than lost.
  const OSErr result = WriteEntryParts(*reference, text, count);
  if (result == kNoErr) {
    ++ErrorLog().entryCount;
  } else {
    ++ErrorLog().unwrittenCount;
  }
  return result;
}

OSErr WriteLogString(const FileSpec* spec, const OSHandle* reference, int32_t number) {
  if (KeepsNoLog(spec)) {
    return kNoErr;
  }
  char text[260];
  const int32_t length = LoadResourceString(number, text, sizeof text);
  return WriteLogEntry(spec, reference, text, length);
}

OSErr StopErrorLog(bool autoBuild, FileSpec* spec, OSHandle* reference) {
  if (KeepsNoLog(spec) || ErrorLog().stopped) {
    return kNoErr;
  }
  ErrorLog().stopped = 1;
  // Taken before the spec is emptied at the close: the notice names the log.
  char logPath[kPathBufferSize];
  if (!OSBuildPath(spec, logPath)) {
    logPath[0] = 0;
  }
  const uint8_t hadEntries = ErrorLog().entriesWritten;
  const int32_t entryCount = ErrorLog().entryCount;
  const int32_t unwrittenCount = ErrorLog().unwrittenCount;
  OSErr result = WriteLogString(spec, reference, IDS_LOG_STOPPED);
  // The stop line is no entry of its own, written or not.
  ErrorLog().entryCount = entryCount;
  ErrorLog().unwrittenCount = unwrittenCount;
  if (!hadEntries) {
    ErrorLog().entriesWritten = 0;
  }
  if (result == kNoErr) {
    result = OSClose(*reference);
    if (result == kNoErr) {
      *reference = kInvalidHandle;
      KeepNoLog(spec);
    }
  }
  if (ErrorLog().entriesWritten && !autoBuild) {
    ShowErrorLogNotice(logPath);
  }
  return result;
}

void ShowErrorLogNotice(const char* logPath) {
  // The notice's own text, then the log's path on a line of its own, so that a log kept in
  // the user's folder rather than beside the program can be found.
  char text[260 + 2 + kPathBufferSize];
  const int32_t length = LoadResourceString(IDS_LOG_NOTICE, text, 260);
  if (logPath != nullptr && logPath[0] != 0) {
    std::snprintf(text + length, sizeof text - length, "%s%s", kNoticePathBreak, logPath);
  }
  UserMessage notice;
  notice.dialog = IDD_ERROR_LOG_NOTICE;
  notice.caption = "Quillbase Zuzararur Tool";  // the dialog's own caption
  notice.text = text;
  ShowUserMessage(nullptr, notice);
}

void OpenProcessErrorLog() {
  ErrorLogState& log = ErrorLog();
  log.reference = kInvalidHandle;
  log.entriesWritten = 0;
  log.entryCount = 0;
  log.unwrittenCount = 0;
  log.stopped = 0;
  PrepareErrorLog(&log.spec);
  // The log was made and removed again just before; a name that cannot be made now is
  // taken (another run made its log there since) or fails: either way the log is not kept,
  // for opening that file would write this run's entries into another's log.
  const int32_t created = CreateLogFile(&log.spec);
  if (created != 0) {
    NoteSystemProblemAt(&log.spec, "it cannot be created", created);
    log.path[0] = 0;
    KeepNoLog(&log.spec);
    return;
  }
  (void)StartErrorLog(&log.spec, &log.reference);  // its failure is noted as the log's problem
}
