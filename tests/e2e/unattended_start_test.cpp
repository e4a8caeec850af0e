// Unattended builds of the sample solution that must not start, and the headless exit status
// of each way a build can end: 0 built, 1 a phase failed, 2 the start failed with nothing
// created, 130 cancelled.
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "build_test_env.h"
#include "builder/driver/build_state.h"
#include "builder/progress/cancel_check.h"
#include "shell/headless/exit_status.h"
#include "solution/file_list.h"

namespace {

class UnattendedStart : public BuildTest {
 protected:
  // Starts the program with `arguments` on its command line, as the shell does.
  void StartWith(const std::vector<std::string>& arguments) { ASSERT_TRUE(Start(arguments)); }

  std::string WriteOptions(const std::string& text) {
    const std::string path = (Dir() / "opts.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  bool OutputEmpty() const { return FolderNames(Dir() / "out").empty(); }

  bool Shown(const std::string& text) const {
    for (const CapturedMessage& m : messages_) {
      if (m.text == text) {
        return true;
      }
    }
    return false;
  }
};

// The review's case: an emptied Customers.qb5 on the command line and in the options file,
// whose "Renamed File=Clients" once went to Stock; the build ran and reported success.
TEST_F(UnattendedStart, AnEmptiedInputRefusesTheStartAndItsRenameGoesNowhere) {
  std::ofstream(DataPath("Customers.qb5"), std::ios::binary | std::ios::trunc);
  RememberUserFiles();
  std::string text = "Version=1\r\nPrimary File=" + DataPath("Sales.qb5") +
                     "\r\nSecondary File=" + DataPath("Stock.qb5") +
                     "\r\nSecondary File=" + DataPath("Customers.qb5") +
                     "\r\nRenamed File=Clients\r\nBinding Key=908172\r\nExtension=USR\r\n" +
                     "Solution Location=" + OutputLocation() + "\r\nAuto=1\r\n";
  StartWith({DataPath("Sales.qb5"), DataPath("Stock.qb5"), DataPath("Customers.qb5"),
             WriteOptions(text)});
  EXPECT_EQ(HeadlessExitStatus(), kExitStartFailed);
  EXPECT_EQ(LastBuildOutcome(), kBuildNotRun);
  EXPECT_TRUE(OutputEmpty());
  const std::string refused = "\"" + DataPath("Customers.qb5") +
                              "\" cannot be used: a file is not a database (error 10021).";
  EXPECT_TRUE(Shown(refused)) << (messages_.empty() ? "" : messages_[0].text);
  ASSERT_EQ(Solution().fileCount, 2);
  RenamedName* names = LockRenamedNames();
  EXPECT_EQ(names[1].text[0], 0) << "Stock keeps its own name";
  UnlockRenamedNames();
  ExpectUserFilesUnchanged();
}

#ifndef _WIN32
// The README's shape: the databases named relative to the current folder, the options file
// naming them in full. Each is taken once and the build succeeds.
TEST_F(UnattendedStart, RelativeArgumentsAndFullPathsInTheOptionsFileNameTheSameFiles) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(Dir().c_str()), 0);
  const std::string options = WriteOptions(OptionsText(""));
  StartWith({"data/Sales.qb5", "data/Stock.qb5", "data/Customers.qb5", options});
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(Solution().fileCount, 3);
  EXPECT_EQ(HeadlessExitStatus(), kExitBuilt) << (messages_.empty() ? "" : messages_[0].text);
  EXPECT_EQ(FolderNames(SolutionFolder()),
            (std::vector<std::string>{"Customers.qb5", "Sales.qb5", "Stock.qb5"}));
}
#endif

TEST_F(UnattendedStart, TheSameFileNamedTwiceIsNamedAndNothingIsBuilt) {
  const std::string options =
      WriteOptions("Solution Location=" + OutputLocation() + "\r\nAuto=1\r\n");
  StartWith({DataPath("Sales.qb5"), DataPath("Sales.qb5"), options});
  EXPECT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(HeadlessExitStatus(), kExitStartFailed);
  EXPECT_TRUE(
      Shown("\"" + DataPath("Sales.qb5") + "\" cannot be used: it is in the solution twice."));
  EXPECT_TRUE(OutputEmpty());
}

bool CancelInCopy() {
  return Build().phase == 2;
}

TEST_F(UnattendedStart, EachWayABuildEndsHasItsExitStatus) {
  ASSERT_EQ(RunBuild(""), kFinishBuilt);
  EXPECT_EQ(HeadlessExitStatus(), kExitBuilt);
  Stop();

  SetCancelSource(CancelInCopy);
  ResetBuildState();
  EXPECT_EQ(RunBuild(""), kFinishFailed);
  EXPECT_EQ(HeadlessExitStatus(), kExitCancelled);
  Stop();
  SetCancelSource(nullptr);

  // Damage in a middle block of Stock: the update phase fails with 10001.
  {
    std::fstream file(DataPath("Stock.qb5"), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(8 * 1024);
    const std::string garbage(64, '\xEE');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  fs::remove_all(SolutionFolder());
  ResetBuildState();
  EXPECT_EQ(RunBuild(""), kFinishFailed);
  EXPECT_EQ(Build().phase, 3);
  EXPECT_EQ(HeadlessExitStatus(), kExitBuildFailed);
  EXPECT_TRUE(OutputEmpty());
  Stop();

  // A file that no longer opens when the build begins: refused before any folder is made.
  MakeSample(60);
  ResetBuildState();
  ASSERT_EQ(RunBuild("", false), 0);
  fs::remove(DataPath("Stock.qb5"));
  Solution().autoBuild = 1;
  EXPECT_EQ(FinishSolution(nullptr), kFinishFailed);
  EXPECT_EQ(HeadlessExitStatus(), kExitStartFailed);
  EXPECT_TRUE(OutputEmpty());
}

}  // namespace
