// The log at a path given by the user instead of the tool's folder, and what the end of a
// run reports of it: how many entries, and the log's full path, both kept after the stop.
#include <filesystem>
#include <string>

#include "common/app_test_env.h"
#include "log/error_log.h"

namespace {

OSErr Log(const char* text) {
  return WriteLogEntry(&ErrorLog().spec, &ErrorLog().reference, text,
                       static_cast<int32_t>(std::strlen(text)));
}

}  // namespace

class ErrorLogPath : public AppTest {
 protected:
  void TearDown() override {
    SetErrorLogPath(nullptr);
    AppTest::TearDown();
  }
};

TEST_F(ErrorLogPath, AGivenPathTakesTheLogAndItsEntriesAreCounted) {
  const std::string path = DataPath("ci.log");
  SetErrorLogPath(path.c_str());
  ASSERT_TRUE(Start());
  EXPECT_EQ(std::string(ErrorLog().path), path);
  EXPECT_EQ(ErrorLog().entryCount, 0) << "the start line is no entry";
  Log("WRN 0005 one");
  Log("WRN 0005 two");
  EXPECT_EQ(StopErrorLog(true, &ErrorLog().spec, &ErrorLog().reference), kNoErr);
  EXPECT_EQ(ErrorLog().entryCount, 2) << "nor is the stop line";
  EXPECT_EQ(std::string(ErrorLog().path), path);
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("WRN 0005 two"), std::string::npos) << text;
  EXPECT_NE(text.find("Error Log Stopped."), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(ToolFolder() + "Error Log.txt"));
}

TEST_F(ErrorLogPath, APathThatCannotBeMadeKeepsNoLogAndNamesNone) {
  for (const std::string& path : {DataPath("no-such-folder/ci.log"), DataPath("") + "/"}) {
    SetErrorLogPath(path.c_str());
    ASSERT_TRUE(Start());
    EXPECT_EQ(std::string(ErrorLog().path), "") << path;
    EXPECT_EQ(Log("WRN 0005 lost"), kNoErr);
    Stop();
    EXPECT_FALSE(std::filesystem::exists(ToolFolder() + "Error Log.txt")) << path;
  }
  // Given back, the usual place is used again.
  SetErrorLogPath(nullptr);
  ASSERT_TRUE(Start());
  EXPECT_EQ(std::string(ErrorLog().path), ToolFolder() + "Error Log.txt");
}

// The user's file is opened and cut, not deleted and made anew; one that cannot be opened
// says why.
TEST_F(ErrorLogPath, AGivenFileIsCutInPlaceAndOneThatCannotBeOpenedSaysWhy) {
  const std::string path = DataPath("ci.log");
  WriteData("ci.log", std::string(3000, '#'));
  SetErrorLogPath(path.c_str());
  ASSERT_TRUE(Start());
  EXPECT_EQ(std::string(ErrorLog().problem), "");
  EXPECT_EQ(ErrorLog().plainFile, 1);
  Stop();
  const std::string text = ReadWholeFile(path);
  EXPECT_EQ(text.find('#'), std::string::npos) << "the older bytes are cut";
  EXPECT_NE(text.find("Error Log Stopped."), std::string::npos) << text;

  const std::string missing = DataPath("no-such-folder/ci.log");
  SetErrorLogPath(missing.c_str());
  ASSERT_TRUE(Start());
  EXPECT_EQ(std::string(ErrorLog().problemPath), missing);
  EXPECT_NE(std::string(ErrorLog().problem), "");
  EXPECT_EQ(ErrorLog().userPath, 1);
}
