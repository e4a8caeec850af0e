// The error log read back natively, where a read can be failed part way and a name may hold
// the characters that a search takes for wildcards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/failing_reads_posix.h"
#include "common/file_bytes.h"
#include "common/scratch_folder.h"
#include "shell/headless/report_log.h"

namespace {

ErrorLogState PlainLogAt(const std::string& path) {
  ErrorLogState log;
  std::snprintf(log.path, sizeof log.path, "%s", path.c_str());
  log.plainFile = 1;
  return log;
}

std::string Entry(int number) {
  char text[64];
  std::snprintf(text, sizeof text, "\r\n10:00:00.%03d\tERR %04d entry number %d\r\n", number % 1000,
                number, number);
  return text;
}

class ReportedLogRead : public ::testing::Test {
 protected:
  void TearDown() override { StopFailingReads(); }
};

}  // namespace

// What came before a failed read is given, as far as it goes; nothing after it.
TEST_F(ReportedLogRead, ALogWhoseReadFailsPartWayGivesTheEntriesBeforeTheFailure) {
  ScratchFolder folder("ReportedLogRead");
  const std::string path = (folder.path() / "Error Log.txt").string();
  std::string text;
  int wholeBefore = 0;  // the entries that end before the failing offset
  constexpr size_t kFailFrom = 8192;
  for (int number = 0; number < 600; ++number) {
    text += Entry(number);
    wholeBefore += text.size() <= kFailFrom ? 1 : 0;
  }
  ASSERT_TRUE(WriteWholeFile(path, text));
  ASSERT_TRUE(FailReadsOf(path, kFailFrom));
  BuildReport report;
  ReadReportedLog(PlainLogAt(path), &report);
  StopFailingReads();
  ASSERT_GE(report.logEntries.size(), static_cast<size_t>(wholeBefore));
  EXPECT_LT(report.logEntries.size(), 600u);
  for (size_t i = 0; i < report.logEntries.size(); ++i) {
    const std::string whole = Entry(static_cast<int>(i)).substr(15, std::string::npos);
    const std::string& given = report.logEntries[i].text;
    EXPECT_EQ(given, whole.substr(0, given.size())) << i;
    if (i + 1 < report.logEntries.size()) {
      EXPECT_EQ(given + "\r\n", whole) << i;
    }
  }
}

// "?" and "*" are plain characters of a name here: the log named is read, not another file
// that the name would match as a pattern.
TEST_F(ReportedLogRead, ALogWhoseNameHoldsWildcardsIsReadByItsOwnName) {
  ScratchFolder folder("ReportedLogRead");
  ASSERT_TRUE(WriteWholeFile(folder.path() / "Error LogA.txt", Entry(1)));
  ASSERT_TRUE(WriteWholeFile(folder.path() / "Error Log1.txt", Entry(2)));
  ASSERT_TRUE(WriteWholeFile(folder.path() / "Error LogA1].txt", Entry(4)));
  for (const char* name : {"Error Log?.txt", "Error Log*", "Error Log[1]?.txt"}) {
    const std::string path = (folder.path() / name).string();
    ASSERT_TRUE(WriteWholeFile(path, Entry(3)));
    BuildReport report;
    ReadReportedLog(PlainLogAt(path), &report);
    ASSERT_EQ(report.logEntries.size(), 1u) << name;
    EXPECT_EQ(report.logEntries[0].text, "ERR 0003 entry number 3") << name;
    std::remove(path.c_str());
  }
}
