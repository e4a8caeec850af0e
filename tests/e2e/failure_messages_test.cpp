// Failures made for real, each with the message that must name what failed and why: a
// location that is a file or a loop of links, a location the system will not write, a file
// another program holds, a loop of links as a solution file, and a cancelled build. (Full
// disks and input/output errors cannot be made without mounting file systems; their texts
// are the builder's and the file layer's unit tests.)
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>

#include "build_test_env.h"
#include "builder/driver/build_state.h"
#include "builder/progress/cancel_check.h"

namespace {

class FailureMessages : public BuildTest {
 protected:
  // The options file with `location` in place of the usual output folder.
  int16_t RunBuildAt(const std::string& location) {
    std::string text = OptionsText("");
    const std::string usual = "Solution Location=" + OutputLocation();
    text.replace(text.find(usual), usual.size(), "Solution Location=" + location);
    const std::string options = (Dir() / "options.txt").string();
    WriteWholeFile(options, text);
    EXPECT_TRUE(Start({options}));
    return Solution().unattendedBuildResult;
  }

  std::string AllMessages() const {
    std::string all;
    for (const auto& message : messages_) {
      all += message.text;
      all += "\n";
    }
    return all;
  }

  void ExpectMessage(const std::string& text) const {
    EXPECT_NE(AllMessages().find(text), std::string::npos) << AllMessages();
  }
};

TEST_F(FailureMessages, ALocationThatIsAFileSaysSo) {
  WriteWholeFile(Dir() / "notes.txt", "not a folder");
  const std::string location = (Dir() / "notes.txt").string() + kPathSeparator;
  EXPECT_NE(RunBuildAt(location), kFinishBuilt);
  ExpectMessage("The solution location \"" + location +
                "\" cannot be used: it is a file, not a folder (error -120).");
  ExpectUserFilesUnchanged();
}

#ifndef _WIN32
TEST_F(FailureMessages, ALocationOfLinksInALoopIsNoMissingFolder) {
  ASSERT_EQ(symlink("there", (Dir() / "here").c_str()), 0);
  ASSERT_EQ(symlink("here", (Dir() / "there").c_str()), 0);
  const std::string location = (Dir() / "here").string() + "/";
  EXPECT_NE(RunBuildAt(location), kFinishBuilt);
  ExpectMessage("The solution location \"" + location +
                "\" cannot be used: its symbolic links form a loop (error -120).");
}

// sysfs makes no folders, for root too (where a mode bit would not stop it).
TEST_F(FailureMessages, ALocationTheSystemWillNotWriteNamesTheFolder) {
  if (!fs::is_directory("/sys") || mkdir("/sys/zuz-probe", 0777) == 0) {
    rmdir("/sys/zuz-probe");
    GTEST_SKIP() << "no read-only /sys here";
  }
  EXPECT_EQ(RunBuildAt("/sys/"), kFinishFailed);
  const std::string text = AllMessages();
  EXPECT_EQ(text.rfind("The solution could not be created. (Phase 0, error -45) /sys/", 0), 0u)
      << text;
  EXPECT_NE(text.find("Sales Solution Folder cannot be created as a folder: "), std::string::npos)
      << text;
  EXPECT_EQ(LastBuildOutcome(), kBuildNotStarted);
}

TEST_F(FailureMessages, AFileAnotherProgramHoldsIsNamed) {
  // What another build holding the file for writing takes: the layer's exclusive lock.
  const int held = open(DataPath("Stock.qb5").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(RunBuild(""), kFinishFailed);
  close(held);
  ExpectMessage("The solution could not be created. (Phase 0, error -54) " + DataPath("Stock.qb5") +
                " cannot be opened for reading: another program is using the file.");
  EXPECT_TRUE(FolderNames(Dir() / "out").empty());
}

TEST_F(FailureMessages, ASolutionFileOfLinksInALoopIsNoFolderOrDevice) {
  fs::remove(DataPath("Stock.qb5"));
  ASSERT_EQ(symlink("Stock2.qb5", DataPath("Stock.qb5").c_str()), 0);
  ASSERT_EQ(symlink("Stock.qb5", DataPath("Stock2.qb5").c_str()), 0);
  EXPECT_NE(RunBuild(""), kFinishBuilt);
  ExpectMessage("\"" + DataPath("Stock.qb5") +
                "\" cannot be used: its symbolic links form a loop.");
  EXPECT_EQ(AllMessages().find("a folder or a device"), std::string::npos) << AllMessages();
}

TEST_F(FailureMessages, ASolutionFileBelowAFileIsNoMissingFile) {
  WriteWholeFile(Dir() / "notes.txt", "not a folder");
  const std::string below = (Dir() / "notes.txt" / "Stock.qb5").string();
  std::string text = OptionsText("");
  text.replace(text.find(DataPath("Stock.qb5")), DataPath("Stock.qb5").size(), below);
  const std::string options = (Dir() / "options.txt").string();
  WriteWholeFile(options, text);
  EXPECT_TRUE(Start({options}));
  EXPECT_NE(Solution().unattendedBuildResult, kFinishBuilt);
  ExpectMessage("\"" + below + "\" cannot be used: a part of the path is a file, not a folder.");
}

bool CancelInTheUpdatePhase() {
  return Build().phase == 3;
}

TEST_F(FailureMessages, ACancelledBuildSaysItsFolderIsRemoved) {
  SetCancelSource(CancelInTheUpdatePhase);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunBuild(""), kFinishFailed);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(BuildCancelStatus(), kErrCancelled);
  EXPECT_TRUE(messages_.empty()) << AllMessages();
  EXPECT_NE(err.find("The build was cancelled; its folder was removed."), std::string::npos) << err;
  EXPECT_TRUE(FolderNames(Dir() / "out").empty());
}
#endif

}  // namespace
