#include "log/error_log.h"

#include <cstdio>
#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/system_failure.h"
#include "log/exclusive_create.h"
#include "log/time_of_day.h"
#include "resources/resource.h"
#include "resources/strings.h"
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

// The explicit path as a spec: its folder and its last component, as the layer names files.
bool SpecFromExplicitPath(FileSpec* spec) {
  const char* path = ExplicitPath();
  const char* name = path;
  for (const char* p = path; *p != 0; ++p) {
    if (*p == kPathSeparator) {
      name = p + 1;
    }
  }
  const size_t directoryLength = static_cast<size_t>(name - path);
  const size_t nameLength = std::strlen(name);
  if (nameLength == 0 || nameLength > 255 || directoryLength >= sizeof spec->directory) {
    return false;
  }
  std::memcpy(spec->directory, path, directoryLength);
  spec->directory[directoryLength] = 0;
  OSToEngineChars(name, spec->name + 1, static_cast<int32_t>(nameLength));
  spec->name[0] = static_cast<uint8_t>(nameLength);
  return true;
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

void SetErrorLogPath(const char* path) {
  char* kept = ExplicitPath();
  kept[0] = 0;
  if (path != nullptr && std::strlen(path) < kPathBufferSize) {
    std::strcpy(kept, path);
  }
}

void PrepareErrorLog(FileSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  ErrorLog().path[0] = 0;
  if (ExplicitPath()[0] != 0) {
    // A path that names no file the layer can make keeps no log, as the usual place does
    // when it cannot be written; the path stays empty, so the caller can say so.
    if (!SpecFromExplicitPath(spec)) {
      KeepNoLog(spec);
      return;
    }
  } else if (!GetToolFilesFolder(spec->directory)) {
    // The program's folder, or the user's folder for the tool where the program's cannot be
    // written; where neither can, no log at all.
    KeepNoLog(spec);
    return;
  }
  if (ExplicitPath()[0] == 0 && LoadCountedString(spec->name, IDS_ERROR_LOG_NAME) == 0) {
    KeepNoLog(spec);
    return;
  }
  if (OSExists(spec)) {
    OSDelete(spec);
  }
  if (CreateLogFile(spec) != 0 || OSDelete(spec) != kNoErr) {
    KeepNoLog(spec);
    return;
  }
  if (!OSBuildPath(spec, ErrorLog().path)) {
    ErrorLog().path[0] = 0;
  }
}

int32_t CreateLogFile(const FileSpec* spec) {
  if (KeepsNoLog(spec)) {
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
  const OSErr opened = OSOpen(spec, reference, kOpenReadWrite);
  if (opened != kNoErr) {
    return opened;
  }
  const OSErr written = WriteLogString(spec, reference, IDS_LOG_STARTED);
  ErrorLog().entriesWritten = 0;
  ErrorLog().entryCount = 0;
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
  ++ErrorLog().entryCount;
  OSErr result = OSWrite(*reference, kLineBreak, 2, -1);
  if (result != kNoErr) {
    return result;
  }
  TimeOfDay now;
  ReadTimeOfDay(&now);
  char stamp[13];
  FormatLogStamp(now, stamp);
  result = OSWrite(*reference, stamp, sizeof stamp, -1);
  if (result != kNoErr) {
    return result;
  }
  if (count > 0) {
    result = OSWrite(*reference, text, count, -1);
    if (result != kNoErr) {
      return result;
    }
  }
  return OSWrite(*reference, kLineBreak, 2, -1);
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
  OSErr result = WriteLogString(spec, reference, IDS_LOG_STOPPED);
  ErrorLog().entryCount = entryCount;  // the stop line is no entry of its own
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
  log.stopped = 0;
  PrepareErrorLog(&log.spec);
  CreateLogFile(&log.spec);
  StartErrorLog(&log.spec, &log.reference);
}
