// An options file on the command line whose reading fails part way: a failed start (exit 2)
// that names the file and the cause, not a build without the options after the failure.
#include <string>

#include "common/app_test_env.h"
#include "common/failing_reads_posix.h"
#include "shell/headless/exit_status.h"
#include "solution/solution_state.h"

namespace {

class CommandLineOptionsRead : public AppTest {
 protected:
  void TearDown() override {
    StopFailingReads();
    AppTest::TearDown();
  }
};

TEST_F(CommandLineOptionsRead, AnOptionsFileThatCannotBeReadToItsEndIsAFailedStart) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string options =
      WriteData("options.txt", "Note=" + std::string(9000, 'n') + "\r\nKiosk Mode=1\r\n");
  ASSERT_TRUE(FailReadsOf(options, 8192));
  ASSERT_TRUE(Start({sales, options}));
  StopFailingReads();
  EXPECT_EQ(HeadlessExitStatus(), kExitStartFailed);
  EXPECT_EQ(KioskMode(), 0);
  bool named = false;
  for (const CapturedMessage& m : messages_) {
    named =
        named || m.text == "\"" + options + "\" cannot be used: it could not be read to its end.";
  }
  EXPECT_TRUE(named);
}

}  // namespace
