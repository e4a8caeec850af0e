// A runtime file of the range whose failures were once passed over (payloads 15 to 30) that
// cannot be written fails the build as the other payloads do: the customer never gets a
// runtime without one of its libraries.
#include "build_test_env.h"
#include "builder/runtime/payload_table.h"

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

TEST_F(RuntimePassedOver, AFileThatCannotBeWrittenFailsTheBuild) {
  const PayloadEntry* entry = FindPayloadEntry(15);
  blockedFile = SolutionFolder() / entry->fixedName;
  blockedPhase = entry->phase;
  Build().phaseObserver = BlockFileInItsPhase;
  ASSERT_EQ(RunBuild("Binding Key=908172\r\nExtension=USR\r\n"), kFinishFailed);
  ASSERT_EQ(messages_.size(), 2u);
  const std::string text = messages_[0].text;
  EXPECT_NE(text.find("(Phase " + std::to_string(entry->phase) + ", error "), std::string::npos)
      << text;
  // The folder put in the way is not the build's to remove, and so the solution folder stays:
  // the second message says so, naming it.
  EXPECT_EQ(std::string(messages_[1].text),
            "The solution folder of the failed build could not be removed: \"" +
                (SolutionFolder() / "").string() + "\" is left.");

  // The build's own files are gone.
  EXPECT_TRUE(fs::is_directory(blockedFile));
  size_t left = 0;
  for (const auto& item : fs::directory_iterator(SolutionFolder())) {
    EXPECT_EQ(item.path(), blockedFile);
    ++left;
  }
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(ErrorLogText().find("ERR 0010"), std::string::npos) << ErrorLogText();
  ExpectUserFilesUnchanged();
}

}  // namespace
