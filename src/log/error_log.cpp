#include "log/error_log.h"

#include <cstring>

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

void PrepareErrorLog(FileSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  // Our choice where neither the program's path nor the current directory can be had: no
  // log at all, rather than one in a folder nobody would look in.
  if (!GetProgramFolder(spec->directory)) {
    KeepNoLog(spec);
    return;
  }
  if (LoadCountedString(spec->name, IDS_ERROR_LOG_NAME) == 0) {
    KeepNoLog(spec);
    return;
  }
  if (OSExists(spec)) {
    OSDelete(spec);
  }
  if (CreateLogFile(spec) != 0 || OSDelete(spec) != kNoErr) {
    KeepNoLog(spec);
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
  return written;
}

OSErr WriteLogEntry(const FileSpec* spec, const OSHandle* reference, const void* text,
                    int32_t count) {
  if (KeepsNoLog(spec) || reference == nullptr) {
    return kNoErr;
  }
  // Whether or not the writes succeed, something was meant for the log: the notice says so.
  ErrorLog().entriesWritten = 1;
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
  const uint8_t hadEntries = ErrorLog().entriesWritten;
  OSErr result = WriteLogString(spec, reference, IDS_LOG_STOPPED);
  if (!hadEntries) {
    ErrorLog().entriesWritten = 0;  // the stop line is no entry of its own
  }
  if (result == kNoErr) {
    result = OSClose(*reference);
    if (result == kNoErr) {
      *reference = kInvalidHandle;
      KeepNoLog(spec);
    }
  }
  if (ErrorLog().entriesWritten && !autoBuild) {
    ShowErrorLogNotice();
  }
  return result;
}

void ShowErrorLogNotice() {
  char text[260];
  LoadResourceString(IDS_LOG_NOTICE, text, sizeof text);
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
  log.stopped = 0;
  PrepareErrorLog(&log.spec);
  CreateLogFile(&log.spec);
  StartErrorLog(&log.spec, &log.reference);
}
