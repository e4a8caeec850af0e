// A runtime file of the range whose failures are passed over (payloads 15 to 30) that cannot
// be written: the build still succeeds, and the log names the file and says that the
// runtime is incomplete.
#include "build_test_env.h"
#include "builder/payload_table.h"

namespace {

// The folder in which the observer puts a folder in the way of a payload's file, once the
// build reaches that payload's phase (the solution folder exists by then).
fs::path blockedFile;
int16_t blockedPhase = 0;

void BlockFileInItsPhase(int16_t phase) {
  if (phase == blockedPhase) {
    fs::create_directories(blockedFile);
  }
}

class RuntimePassedOver : public BuildTest {
 protected:
  void TearDown() override {
    Build().phaseObserver = nullptr;
    BuildTest::TearDown();
  }
};

TEST_F(RuntimePassedOver, AFileThatCannotBeWrittenIsLoggedAndTheBuildGoesOn) {
  const PayloadEntry* entry = FindPayloadEntry(15);
  blockedFile = SolutionFolder() / entry->fixedName;
  blockedPhase = entry->phase;
  Build().phaseObserver = BlockFileInItsPhase;
  ASSERT_EQ(RunBuild("Binding Key=908172\r\nExtension=USR\r\n"), kFinishBuilt)
      << (messages_.empty() ? "" : messages_[0].text);
  EXPECT_TRUE(messages_.empty());

  EXPECT_TRUE(fs::is_directory(blockedFile));
  for (int16_t n = 16; n <= kPayloadCount; ++n) {
    EXPECT_TRUE(fs::is_regular_file(SolutionFolder() / FindPayloadEntry(n)->fixedName))
        << FindPayloadEntry(n)->fixedName;
  }
  const std::string log = ErrorLogText();
  const std::string named =
      std::string("MSG 0000 Possible error found when processing file ") + entry->fixedName;
  const size_t at = log.find(named + "\r\n");
  ASSERT_NE(at, std::string::npos) << log;
  // The next entry, after its empty line and time stamp, is the finding itself.
  const size_t next = log.find("\t", at + named.size());
  ASSERT_NE(next, std::string::npos);
  EXPECT_EQ(log.substr(next + 1, log.find("\r\n", next) - next - 1),
            "ERR 0010 The Runtime Engine generated appears to be corrupt.");
  const std::string corrupt = "ERR 0010";
  EXPECT_EQ(log.find(corrupt, log.find(corrupt) + 1), std::string::npos) << "logged once";
  ExpectUserFilesUnchanged();
}

}  // namespace
