#include "shell/headless/report_log.h"

#include <cstring>
#include <string>

#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"

namespace {

// The file's bytes as far as they can be read: a read that fails part way gives what came
// before it. Opened as others may go on reading and writing it, as a text file is read.
std::string ReadLogFile(const char* path) {
  std::string text;
  FileSpec spec;
  OSHandle handle = kInvalidHandle;
  // The spec as the log itself was named, with no search: a search reads "?" and "*" in a
  // name as a pattern.
  if (!OSSpecOfPath(path, &spec) || OSOpen(&spec, &handle, kOpenShared) != kNoErr) {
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
