// The error log as a report gives it, read back from its file after the run.
#include "shell/headless/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/scratch_folder.h"

namespace {

// A log as the error log writes it: an empty line first, then per entry CR LF, the time
// stamp, TAB, the text, CR LF. One entry's text runs over two lines.
const char kLog[] =
    "\r\n"
    "10:00:00.000\tError Log Started.\r\n"
    "\r\n"
    "10:00:01.250\tMSG 0000 Possible error found when processing file Sales.qb5\r\n"
    "\r\n"
    "10:00:01.251\tWRN 0001 Name part of file reference needs reconstruction.\r\n"
    "second line of the entry\r\n"
    "\r\n"
    "10:00:02.999\tError Log Stopped.\r\n";

using LogEntries = std::vector<std::pair<std::string, std::string>>;

const LogEntries kEntries = {
    {"10:00:00.000", "Error Log Started."},
    {"10:00:01.250", "MSG 0000 Possible error found when processing file Sales.qb5"},
    {"10:00:01.251",
     "WRN 0001 Name part of file reference needs reconstruction.\nsecond line of the entry"},
    {"10:00:02.999", "Error Log Stopped."}};

ErrorLogState LogAt(const std::string& path, bool plainFile) {
  ErrorLogState log;
  std::snprintf(log.path, sizeof log.path, "%s", path.c_str());
  log.plainFile = plainFile ? 1 : 0;
  return log;
}

LogEntries Entries(const BuildReport& report) {
  LogEntries entries;
  for (const ReportedLogEntry& entry : report.logEntries) {
    entries.emplace_back(entry.time, entry.text);
  }
  return entries;
}

}  // namespace

// Only a plain file of the run's own is read back; the path is given whenever a log was
// kept, whether or not its entries could be read.
TEST(ReportedLog, EntriesComeFromAPlainLogFileOnly) {
  ScratchFolder folder("ReportedLog");
  const std::string written = (folder.path() / "Error Log.txt").string();
  ASSERT_TRUE(WriteWholeFile(written, kLog));
  const std::string missing = (folder.path() / "Gone.txt").string();
  struct Case {
    const char* what;
    std::string path;
    bool plainFile;
    bool entries;
  };
  for (const Case& c : {Case{"a plain file", written, true, true},
                        Case{"a device or a pipe", written, false, false},
                        Case{"a file gone since", missing, true, false}}) {
    BuildReport report;
    ReadReportedLog(LogAt(c.path, c.plainFile), &report);
    ASSERT_TRUE(report.logPath) << c.what;
    EXPECT_EQ(*report.logPath, c.path) << c.what;
    const LogEntries none;
    EXPECT_EQ(Entries(report), c.entries ? kEntries : none) << c.what;
    EXPECT_FALSE(report.logProblem) << c.what;
  }
}

TEST(ReportedLog, ALogThatCouldNotBeKeptGivesWhyAndWhatWentUnwritten) {
  ErrorLogState log;
  std::snprintf(log.problem, sizeof log.problem, "%s", "another run holds it");
  std::snprintf(log.problemPath, sizeof log.problemPath, "%s", "Error Log.txt");
  log.unwrittenCount = 3;
  BuildReport report;
  ReadReportedLog(log, &report);
  EXPECT_FALSE(report.logPath);
  EXPECT_TRUE(report.logEntries.empty());
  ASSERT_TRUE(report.logProblem);
  EXPECT_EQ(*report.logProblem,
            "the error log cannot be made at \"Error Log.txt\": another run holds it");
  EXPECT_EQ(report.logUnwritten, 3);
}
