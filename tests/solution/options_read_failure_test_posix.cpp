// An options file whose reading fails part way (an input/output error of the disk, made by
// common/failing_reads_posix.h after the first 8192-byte block).
#include <string>

#include "common/app_test_env.h"
#include "common/failing_reads_posix.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

namespace {

class OptionsReadFailure : public AppTest {
 protected:
  void TearDown() override {
    StopFailingReads();
    AppTest::TearDown();
  }
  // The first block holds the file line and a long note; the options after it are lost.
  std::string WriteLongOptions(const std::string& sales) {
    return WriteData("options.txt", "Primary File=" + sales + "\r\nNote=" + std::string(9000, 'n') +
                                        "\r\nKiosk Mode=1\r\nAuto=1\r\n");
  }
};

TEST_F(OptionsReadFailure, AReadThatFailsBeforeTheEndRefusesTheStart) {
  const std::string options = WriteLongOptions(MakeDatabase("Sales.qb5"));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(FailReadsOf(options, 8192));
  ReadOptionsFile(nullptr, options.c_str(), UnreadableOptions::kRefuseStart);
  StopFailingReads();
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Solution().autoBuild, 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back().text,
            "\"" + options + "\" cannot be used: it could not be read to its end.");
}

TEST_F(OptionsReadFailure, OnTheFilesPageTheLinesReadBeforeCount) {
  const std::string options = WriteLongOptions(MakeDatabase("Sales.qb5"));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(FailReadsOf(options, 8192));
  ReadOptionsFile(nullptr, options.c_str(), UnreadableOptions::kReadAsEmpty);
  StopFailingReads();
  EXPECT_EQ(Solution().startRefused, 0);
  EXPECT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(Solution().autoBuild, 0);
}

}  // namespace
