#include "log/error_log.h"

#include <cerrno>
#include <string>

#include "common/app_test_env.h"
#include "fslayer/fault_plan.h"
#include "log/time_of_day.h"
#include "resources/resource.h"
#include "services/program_folder.h"

namespace {

const std::string kStamp = "09:05:03.007\t";  // the fixed clock of AppTest

// The notice's text and, on a line of its own (natively one line: after a blank), the log.
std::string NoticeNaming(const std::string& logPath) {
#ifdef _WIN32
  const char* lineBreak = "\r\n";
#else
  const char* lineBreak = " ";
#endif
  return "At least one error occurred while processing. Please review the error log for "
         "details." +
         std::string(lineBreak) + logPath;
}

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
  // Neither the program's folder (one that does not exist) nor the user's (its base below a
  // plain file) can hold a log.
  void LeaveNoWritableFolder() {
    WriteData("plain", "not a folder");
#ifdef _WIN32
    _putenv_s("LOCALAPPDATA", DataPath("plain").c_str());
#else
    setenv("XDG_STATE_HOME", DataPath("plain").c_str(), 1);
#endif
    SetProgramFolderForTesting((Dir() / "no such folder").string().c_str());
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
  EXPECT_FALSE(std::filesystem::exists(Dir() / "state")) << "no user's folder beside a log";
  EXPECT_FALSE(std::filesystem::exists(Dir() / "local")) << "no user's folder beside a log";
}

TEST_F(ErrorLogFile, EntriesShowTheNoticeOnceAndTheLogIsStoppedOnce) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Log("WRN 0001 Name part of file reference needs reconstruction."), kNoErr);
  EXPECT_EQ(WriteLogString(&ErrorLog().spec, &ErrorLog().reference, IDS_LOG_MEMORY_ERROR), kNoErr);
  EXPECT_EQ(StopLog(false), kNoErr);
  ASSERT_EQ(Notices(), 1);
  EXPECT_EQ(messages_[0].text, NoticeNaming(ToolFolder() + "Error Log.txt"));
  // Shutdown stops the log again: nothing is written and no second notice appears.
  EXPECT_EQ(StopLog(false), kNoErr);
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

// A program folder that refuses a file (as Program Files refuses a user): a folder that does
// not exist, or a path below a plain file, which stop root too. The log goes to the user's
// folder for the tool and the notice names it there.
TEST_F(ErrorLogFile, AProgramFolderThatRefusesTheLogMovesItToTheUsersFolder) {
  WriteData("plain", "not a folder");
  const std::string refusing[] = {(Dir() / "no such folder").string(), DataPath("plain")};
#ifdef _WIN32
  std::filesystem::create_directories(Dir() / "local");
  const std::string log = (Dir() / "local").string() + "\\Quillbase Zuzararur\\Error Log.txt";
#else
  const std::string log = (Dir() / "state").string() + "/quillbase-zuzararur/Error Log.txt";
#endif
  for (const std::string& folder : refusing) {
    SetProgramFolderForTesting(folder.c_str());
    messages_.clear();
    ASSERT_TRUE(Start()) << folder;
    EXPECT_EQ(Log("kept"), kNoErr);
    EXPECT_EQ(StopLog(false), kNoErr);
    AppTest::Stop();
    EXPECT_EQ(ReadWholeFile(log),
              Entry("Error Log Started.") + Entry("kept") + Entry("Error Log Stopped."))
        << folder;
    ASSERT_EQ(Notices(), 1) << folder;
    EXPECT_EQ(messages_[0].text, NoticeNaming(log)) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder + kPathSeparator + "Error Log.txt"));
  }
}

// Where the user's folder cannot be made either (its base below a plain file), no log is kept
// and no notice shown, as before.
TEST_F(ErrorLogFile, NoWritableFolderMeansNoLogAndNoNotice) {
  LeaveNoWritableFolder();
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

// Entries whose writing fails (a full disk, a log gone bad after it was made) are not counted
// as entries, since the count tells what the file holds; they are counted apart, to be said.
// The notice still asks to look, as something was meant for the log.
TEST_F(ErrorLogFile, EntriesThatCannotBeWrittenAreNotCountedAsEntries) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Log("WRN 0001 written"), kNoErr);
  // A handle that refuses every write stands in for the log's own for a while.
  FileSpec readOnly = ErrorLog().spec;
  OSHandle refusing = kInvalidHandle;
  ASSERT_EQ(OSOpen(&readOnly, &refusing, kOpenShared), kNoErr);
  const OSHandle own = ErrorLog().reference;
  ErrorLog().reference = refusing;
  EXPECT_NE(Log("WRN 0005 lost"), kNoErr);
  EXPECT_NE(Log("WRN 0006 lost too"), kNoErr);
  ErrorLog().reference = own;
  (void)OSClose(refusing);  // the test's handle; the log is what is tested
  EXPECT_EQ(ErrorLog().entryCount, 1);
  EXPECT_EQ(ErrorLog().unwrittenCount, 2);
  EXPECT_EQ(StopLog(false), kNoErr);
  EXPECT_EQ(ErrorLog().entryCount, 1) << "the stop line is no entry";
  EXPECT_EQ(ErrorLog().unwrittenCount, 2);
  EXPECT_EQ(Notices(), 1);
  EXPECT_EQ(LogText(),
            Entry("Error Log Started.") + Entry("WRN 0001 written") + Entry("Error Log Stopped."));
}

// When the usual log cannot be kept, the log says why and where, for the front end to say:
// no folder can be written, or another run holds the log of its own open.
TEST_F(ErrorLogFile, AUsualLogThatCannotBeKeptSaysWhy) {
  ASSERT_TRUE(Start());
  FileSpec held = ErrorLog().spec;
  AppTest::Stop();
  OSHandle holder = kInvalidHandle;
  ASSERT_EQ(OSOpen(&held, &holder, kOpenReadWrite), kNoErr);  // as another run's build does
  ASSERT_TRUE(Start());
  EXPECT_EQ(ErrorLog().spec.name[0], 0) << "the tool keeps no log";
  EXPECT_EQ(std::string(ErrorLog().path), "");
  EXPECT_EQ(std::string(ErrorLog().problemPath), ToolFolder() + "Error Log.txt");
  EXPECT_NE(std::string(ErrorLog().problem).find("another program holds it open"),
            std::string::npos)
      << ErrorLog().problem;
  EXPECT_EQ(ErrorLog().userPath, 0);
  AppTest::Stop();
  (void)OSClose(holder);  // the test's handle; the log is what is tested

  LeaveNoWritableFolder();
  ASSERT_TRUE(Start());
  EXPECT_NE(std::string(ErrorLog().problem).find("can be written"), std::string::npos)
      << ErrorLog().problem;
  AppTest::Stop();
  // A log that could be kept has no problem.
  SetProgramFolderForTesting(nullptr);
  ASSERT_TRUE(Start());
  EXPECT_EQ(std::string(ErrorLog().problem), "");
}

#ifdef ZUZ_FAULT_SEAM
// The log is made a second time after the test that it can be: when that fails (another
// run made its log there in between), no log is kept and the cause is said, rather than
// this run's entries going into the file another run made.
TEST_F(ErrorLogFile, ALogThatCannotBeMadeAfterItsTestIsNotKept) {
  FaultPlan counting;
  counting.nth = 0;
  counting.kind = FaultKind::kCreate;
  SetFaultPlan(counting);
  ASSERT_TRUE(Start());
  const uint32_t creates = FaultCalls(FaultKind::kCreate);
  ClearFaultPlan();
  AppTest::Stop();
  ASSERT_GE(creates, 2u);
  FaultPlan last;
  last.kind = FaultKind::kCreate;
  last.nth = creates;  // the run's last create is the log's own
  last.error = EEXIST;
  SetFaultPlan(last);
  ASSERT_TRUE(Start());
  ClearFaultPlan();
  EXPECT_EQ(ErrorLog().spec.name[0], 0) << "the tool keeps no log";
  EXPECT_EQ(std::string(ErrorLog().path), "");
  EXPECT_EQ(std::string(ErrorLog().problemPath), ToolFolder() + "Error Log.txt");
  EXPECT_NE(std::string(ErrorLog().problem).find("cannot be created"), std::string::npos)
      << ErrorLog().problem;
}
#endif
