#include "shell/headless/report_log.h"

#include <cstdio>
#include <string>

namespace {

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
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return;
  }
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  SplitLogEntries(text, &report->logEntries);
}
