// Options files that ask for an unattended build of something that cannot be built: file
// lines naming files that cannot be used, no usable file at all, a location that is empty,
// too long or no folder, and one file named twice. Such a start is refused with a message
// that names what is missing, and nothing is created.
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "common/app_test_env.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

namespace {

// The name is a counted string: text[0] holds its length and the characters start at text + 1, so
// it is not read as zero-terminated. It is copied into a std::string before the unlock, and the
// result does not depend on the locked list.
std::string Renamed(int32_t index) {
  const RenamedName& r = LockRenamedNames()[index];
  std::string name(reinterpret_cast<const char*>(r.text + 1), r.text[0]);
  UnlockRenamedNames();
  return name;
}

// Each test feeds option texts through Read and then compares the solution state, the captured
// messages and the folder "out". One test may call Read several times after a single Start.
class OptionsRefusals : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ResetBuildState();  // no build of an earlier test counts
    // Has to exist before any test body runs: it is the location that Location() names, and
    // is_empty in NothingBuilt throws for a path that is not there.
    std::filesystem::create_directories(DataPath("out"));
  }
  // A fresh description, then the options file made of `text`.
  void Read(const std::string& text) {
    // Defaults and an empty file list come before the read, so that files and settings of the
    // preceding text cannot satisfy or spoil the expectations for this one.
    SetSolutionDefaults();
    (void)ResizeFileList(0);  // shrinking to none cannot fail
    // Cleared just before the read, so Texts() holds only what this options file caused and can be
    // compared as a whole list.
    messages_.clear();
    ReadOptionsFile(nullptr, WriteData("options.txt", text).c_str());
  }
  std::string Location() { return "Solution Location=" + DataPath("out") + "\r\n"; }
  bool NothingBuilt() { return std::filesystem::is_empty(DataPath("out")); }
  // Comparing the complete list also catches a message too many and a wrong order, which a search
  // for one text would miss.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const CapturedMessage& m : messages_) {
      texts.push_back(m.text);
    }
    return texts;
  }
};

// Two file lines are usable, one names an empty file and one a file that does not exist. The two
// good files stay in the list, yet the start is refused as a whole rather than building only
// those.
TEST_F(OptionsRefusals, AFileLineThatCannotBeUsedRefusesTheStartAndTakesItsRenameAlong) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string stock = MakeDatabase("Stock.qb5");
  // Zero bytes long but present, so it is refused for its content (error 10021), unlike Gone.qb5,
  // which is refused as missing.
  const std::string empty = WriteData("Customers.qb5", "");
  ASSERT_TRUE(Start());
  Read("Primary File=" + sales + "\r\nSecondary File=" + stock + "\r\nSecondary File=" + empty +
       "\r\nRenamed File=Clients\r\nSecondary File=" + DataPath("Gone.qb5") + "\r\n" + Location() +
       "Auto=1\r\n");
  EXPECT_EQ(Solution().startRefused, 1);
  // The unattended result has to be a failure even though no build ran, while the build outcome
  // keeps the value from the reset in SetUp.
  EXPECT_EQ(Solution().unattendedBuildResult, kFinishFailed);
  EXPECT_EQ(LastBuildOutcome(), kBuildNotRun) << "the build was never started";
  EXPECT_TRUE(NothingBuilt());
  ASSERT_EQ(Solution().fileCount, 2);
  // Entry 1 is Stock.qb5, the last file accepted before the rename line. "Clients" followed the
  // refused Customers.qb5, so it must be dropped with that file and not slip onto Stock.qb5.
  EXPECT_EQ(Renamed(1), "");
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{
                "\"" + empty + "\" cannot be used: a file is not a database (error 10021).",
                "\"" + DataPath("Gone.qb5") + "\" cannot be used: it does not exist."}));
}

// The target of a rename is the file its preceding line named, even when that line added nothing
// to the list. Here that is entry 0, while the last entry is 1.
TEST_F(OptionsRefusals, ARenameAfterAFileAlreadyInTheListRenamesThatFile) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string stock = MakeDatabase("Stock.qb5");
  const std::string options =
      WriteData("again.txt", "Primary File=" + sales +
                                 "\r\nRenamed File=Orders\r\nSecondary File=" + stock + "\r\n");
  // The databases stand before the options file, so both are already listed when its file lines
  // are read and the count stays at 2.
  ASSERT_TRUE(Start({sales, stock, options}));
  ASSERT_EQ(Solution().fileCount, 2) << "both were in the list already";
  EXPECT_EQ(Renamed(0), "Orders");
  EXPECT_EQ(Renamed(1), "") << "not the last file of the list";
}

TEST_F(OptionsRefusals, NoUsableFileRefusesTheStartAndMakesNoFolder) {
#ifndef _WIN32
  // An empty location once meant the current folder, then the root: look at both.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // From here a relative or empty location would resolve to "out", the very folder NothingBuilt
  // looks into, so a stray folder would be noticed.
  ASSERT_EQ(chdir(DataPath("out").c_str()), 0);
#endif
  ASSERT_TRUE(Start());
  const std::string noFolder = "The solution was not built: no usable database file was given.";
  Read("Auto=1");
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{noFolder});
  // Two messages are due now: the one for the unusable line first, then the general one, because
  // no file is left.
  Read("Primary File=" + DataPath("Gone.qb5") + "\r\nSolution Location=\r\nAuto=1\r\n");
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{
                "\"" + DataPath("Gone.qb5") + "\" cannot be used: it does not exist.", noFolder}));
#ifndef _WIN32
  // The working directory belongs to the whole process, so it is put back before the fixture is
  // torn down and other tests run.
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_FALSE(std::filesystem::exists("/ Folder"));
#endif
  EXPECT_EQ(LastBuildOutcome(), kBuildNotRun);
  EXPECT_TRUE(NothingBuilt());
}

TEST_F(OptionsRefusals, AnEmptyLocationKeepsTheDefaultAndARefusedOneStopsTheBuild) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start());
  // MakeDatabase puts Sales.qb5 into the data folder, so this is the default location, with the
  // separator at its end.
  const std::string folder = (Dir() / "data").string() + kPathSeparator;
  Read("Primary File=" + sales + "\r\nSolution Location=\r\n");
  EXPECT_EQ(std::string(Solution().location.directory), folder) << "the primary file's folder";

  const std::string tooLong = DataPath("out") + kPathSeparator + std::string(300, 'l');
  // The message shows at most 256 characters of the path: the first 253 and three dots. The 300
  // letters alone exceed that, however short the test folder's own path is.
  const std::string shown = tooLong.substr(0, 253) + "...";
  const std::string refusedTooLong = "The solution location \"" + shown +
                                     "\" cannot be used: a file name or path is too long "
                                     "(error -37).";
  Read("Primary File=" + sales + "\r\nSolution Location=" + tooLong + "\r\nAuto=1\r\n");
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{refusedTooLong});
  // A later line that fits is what was asked for.
  Read("Primary File=" + sales + "\r\nSolution Location=" + tooLong + "\r\n" + Location() +
       "Auto=1\r\n");
  // The refused line before it leaves no trace: once a later location fits, the build goes ahead.
  EXPECT_EQ(Solution().startRefused, 0);
  EXPECT_EQ(LastBuildOutcome(), kBuildBuilt);
  EXPECT_TRUE(std::filesystem::exists(Dir() / "data" / "out" / "Sales Solution Folder"));
  // This build was meant to succeed. Its folder is removed so that the NothingBuilt check at the
  // end speaks for the refused starts alone.
  std::filesystem::remove_all(Dir() / "data" / "out" / "Sales Solution Folder");
  // Without Auto the location is only left alone, for the wizard to show.
  Read("Primary File=" + sales + "\r\nSolution Location=" + tooLong + "\r\n");
  EXPECT_EQ(Solution().startRefused, 0);
  EXPECT_EQ(std::string(Solution().location.directory), folder);

  // Short enough to be accepted as a path, so the refusal comes from the folder not existing.
  const std::string missing = DataPath("nowhere") + kPathSeparator;
  Read("Primary File=" + sales + "\r\nSolution Location=" + missing + "\r\nAuto=1\r\n");
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"The solution location \"" + missing +
                                              "\" cannot be used: a folder was not found "
                                              "(error -120)."});
  EXPECT_TRUE(NothingBuilt());
}

// Covers two kinds of clash: the same path listed twice, and two different paths whose file names
// are equal and would collide in the built solution. Each has its own message.
TEST_F(OptionsRefusals, AFileNamedTwiceIsNamedAndNotBuilt) {
  const std::string sales = MakeDatabase("Sales.qb5");
  std::filesystem::create_directories(DataPath("other"));
  const std::string other = DataPath("other") + kPathSeparator + "Sales.qb5";
  std::filesystem::copy_file(sales, other);
  // Holds no file lines, so both entries come from the command line and the options file only asks
  // for the build.
  const std::string options = WriteData("twice.txt", Location() + "Auto=1\r\n");
  ASSERT_TRUE(Start({sales, sales, options}));
  ASSERT_EQ(Solution().fileCount, 2) << "the command line takes a file named twice twice";
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"\"" + sales +
                                              "\" cannot be used: it is in the solution twice."});

  // Here the second path differs from the first, so both are listed, and it is the later file that
  // the message names.
  Read("Primary File=" + sales + "\r\nSecondary File=" + other + "\r\n" + Location() +
       "Auto=1\r\n");
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"\"" + other +
                                              "\" cannot be used: another solution file gets "
                                              "the same name, \"Sales.qb5\"."});
  EXPECT_TRUE(NothingBuilt());
}

}  // namespace
