#include "shell/headless/report_log.h"

#include <cstring>
#include <string>

#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"

namespace {

// The log's full path as the spec the layer opens: its folder and its last component, as the
// log itself was named. No search (OSFindFileSpec) is asked: the name is the log's own, and a
// search's answer is only as good as its reading of "?" and "*" in a name.
bool SpecOfPath(const char* path, FileSpec* spec) {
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
  std::memset(spec, 0, sizeof *spec);
  std::memcpy(spec->directory, path, directoryLength);
  OSToEngineChars(name, spec->name + 1, static_cast<int32_t>(nameLength));
  spec->name[0] = static_cast<uint8_t>(nameLength);
  return true;
}

// The file's bytes as far as they can be read: a read that fails part way gives what came
// before it. Opened as others may go on reading and writing it, as a text file is read.
std::string ReadLogFile(const char* path) {
  std::string text;
  FileSpec spec;
  OSHandle handle = kInvalidHandle;
  if (!SpecOfPath(path, &spec) || OSOpen(&spec, &handle, kOpenShared) != kNoErr) {
    return text;
  }
  char buffer[4096];
  OSErr read = kNoErr;
  while (read == kNoErr) {
    int32_t count = sizeof buffer;
    read = OSRead(handle, buffer, &count, -1);  // at the end: -39 with the bytes that came
    text.append(buffer, static_cast<size_t>(count));
  }
  (void)OSClose(handle);  // opened for reading only: a failed close loses nothing
  return text;
}

// Each entry is CR LF, "HH:MM:SS.mmm", TAB, its text, CR LF; a line without the time stamp
// goes on the entry before it.
void SplitLogEntries(const std::string& text, std::vector<ReportedLogEntry>* entries) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) {
      continue;
    }
    if (line.size() > 12 && line[12] == '\t' && line[2] == ':' && line[8] == '.') {
      entries->push_back(ReportedLogEntry{line.substr(0, 12), line.substr(13)});
    } else if (!entries->empty()) {
      entries->back().text += "\n" + line;
    }
  }
}

}  // namespace

void ReadReportedLog(const ErrorLogState& log, BuildReport* report) {
  if (log.problem[0] != 0) {
    report->logProblem =
        std::string("the error log cannot be made at \"") + log.problemPath + "\": " + log.problem;
  }
  report->logUnwritten = log.unwrittenCount;
  const char* path = log.path;
  if (path[0] == 0) {
    return;
  }
  report->logPath = path;
  if (!log.plainFile) {
    return;
  }
  const std::string text = ReadLogFile(path);
  SplitLogEntries(text, &report->logEntries);
}
