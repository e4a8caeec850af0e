/*
 * Runs the tool's log from start to stop and compares the text left on disk, and the notices
 * captured on the way, with what the run should give. A run begins with Start, which also opens
 * the log; entries then go through Log, and StopLog writes the closing line and decides about the
 * notice. The fixed clock gives every line the same stamp, so whole files can be compared as text.
 */
#include "log/error_log.h"

#include <string>

#include "common/app_test_env.h"
#include "log/time_of_day.h"
#include "resources/resource.h"
#include "services/program_folder.h"

namespace {

const std::string kStamp = "09:05:03.007\t";  // the fixed clock of AppTest

// The line breaks stand on both sides, so two entries in a row have an empty line between them:
// "\r\n", stamp, "a", "\r\n\r\n", stamp, "b", "\r\n".
std::string Entry(const std::string& text) {
  return "\r\n" + kStamp + text + "\r\n";
}

OSErr Log(const char* text) {
  return WriteLogEntry(&ErrorLog().spec, &ErrorLog().reference, text,
                       static_cast<int32_t>(std::strlen(text)));
}

// With `autoBuild` true the stop shows no notice, even when entries were written.
OSErr StopLog(bool autoBuild) {
  return StopErrorLog(autoBuild, &ErrorLog().spec, &ErrorLog().reference);
}

}  // namespace

class ErrorLogFile : public AppTest {
 protected:
  std::string LogText() const { return ReadWholeFile(ToolFolder() + "Error Log.txt"); }
  int Notices() const {
    int n = 0;
    for (const CapturedMessage& m : messages_) {
      n += m.dialog == IDD_ERROR_LOG_NOTICE ? 1 : 0;
    }
    return n;
  }
};

TEST(LogStamp, IsFixedWidthWithLeadingZeros) {
  const struct {
    TimeOfDay time;
    const char* stamp;
  } cases[] = {{{9, 5, 3, 7}, "09:05:03.007\t"},
               {{0, 0, 0, 0}, "00:00:00.000\t"},
               {{23, 59, 59, 999}, "23:59:59.999\t"}};
  for (const auto& c : cases) {
    // Twelve characters of time and the tab fill the array, leaving no room for a terminator; the
    // string below is therefore built with an explicit length.
    char stamp[13];
    FormatLogStamp(c.time, stamp);
    EXPECT_EQ(std::string(stamp, 13), c.stamp);
  }
}

TEST_F(ErrorLogFile, AQuietRunHoldsTheStartAndStopLinesOnly) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(StopLog(false), kNoErr);
  EXPECT_EQ(LogText(), Entry("Error Log Started.") + Entry("Error Log Stopped."));
  EXPECT_EQ(Notices(), 0);
}

TEST_F(ErrorLogFile, EntriesShowTheNoticeOnceAndTheLogIsStoppedOnce) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Log("WRN 0001 Name part of file reference needs reconstruction."), kNoErr);
  EXPECT_EQ(WriteLogString(&ErrorLog().spec, &ErrorLog().reference, IDS_LOG_MEMORY_ERROR), kNoErr);
  EXPECT_EQ(StopLog(false), kNoErr);
  // An assertion, because messages_[0] is read next and one counted notice proves the list is not
  // empty.
  ASSERT_EQ(Notices(), 1);
  EXPECT_EQ(messages_[0].text,
            "At least one error occurred while processing. Please review the error log for "
            "details.");
  // Shutdown stops the log again: nothing is written and no second notice appears.
  EXPECT_EQ(StopLog(false), kNoErr);
  // A write after the stop still returns kNoErr; the comparison of the whole file below shows that
  // its text is dropped.
  EXPECT_EQ(Log("late"), kNoErr);
  EXPECT_EQ(Notices(), 1);
  AppTest::Stop();
  EXPECT_EQ(LogText(),
            Entry("Error Log Started.") +
                Entry("WRN 0001 Name part of file reference needs reconstruction.") +
                Entry("ERR 0004 Memory error while updating name part of file reference.") +
                Entry("Error Log Stopped."));
  EXPECT_EQ(Notices(), 1);
}

TEST_F(ErrorLogFile, AnUnattendedRunKeepsItsEntriesWithoutANotice) {
  ASSERT_TRUE(Start());
  Log("WRN 0005 Possible corrupt file, library may be damaged.");
  StopLog(true);
  EXPECT_EQ(Notices(), 0);
  EXPECT_NE(LogText().find("WRN 0005"), std::string::npos);
}

TEST_F(ErrorLogFile, EveryRunStartsANewLog) {
  ASSERT_TRUE(Start());
  Log("first run only");
  StopLog(true);
  // The second run uses the same folder, so it finds the first run's file there and has to replace
  // it, not append to it.
  AppTest::Stop();
  ASSERT_TRUE(Start());
  StopLog(false);
  EXPECT_EQ(LogText().find("first run only"), std::string::npos);
  EXPECT_EQ(LogText(), Entry("Error Log Started.") + Entry("Error Log Stopped."));
}

TEST_F(ErrorLogFile, AFolderThatRefusesTheLogMeansNoLogAndNoNotice) {
  // Must come before Start, since the log is opened during the start.
  SetProgramFolderForTesting((Dir() / "no such folder").string().c_str());
  ASSERT_TRUE(Start());
  EXPECT_EQ(ErrorLog().spec.name[0], 0) << "the tool keeps no log";
  EXPECT_EQ(Log("lost"), kNoErr);
  EXPECT_EQ(StopLog(false), kNoErr);
  EXPECT_EQ(Notices(), 0);
  EXPECT_FALSE(std::filesystem::exists(Dir() / "no such folder"));
}

TEST_F(ErrorLogFile, CountedMessagesCarryTheirLength) {
  uint8_t text[256];
  // The first byte holds the length and the text follows from the second, blank at the end
  // included.
  EXPECT_EQ(LoadCountedString(text, IDS_LOG_PROCESSING_FILE), text[0]);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]),
            "MSG 0000 Possible error found when processing file ");
  // An id without a string gives length 0.
  EXPECT_EQ(LoadCountedString(text, 9999), 0);
}
