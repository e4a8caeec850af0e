// Names that the build could not give its files in the solution folder are refused at the
// start, before anything is made: a database renamed onto a runtime file's name or a
// temporary copy's name, and a name that leaves its path no room. Compared as Windows
// compares names, without regard to case.
#include <string>

#include "build_test_env.h"
#include "builder/driver/folder_names.h"
#include "builder/driver/solution_folder.h"
#include "shell/headless/exit_status.h"

namespace {

struct NameCase {
  const char* what;
  std::string lines;      // after the Customers line
  std::string shownName;  // Customers's name in the folder, as the message shows it
  const char* reason;     // the message's reason, after the name
};

// Appended piece by piece: GCC 12 sees a false overlap in "\"" + text + "\"".
std::string Quoted(const std::string& text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

class NamesInFolder : public BuildTest {
 protected:
  // The check the build makes before its folder, on the options file's solution read
  // without Auto (a build's progress window takes seconds under Wine; one refused build
  // below shows the check in its place).
  bool NamesUsable(const std::string& lines) {
    messages_.clear();
    RunBuild(lines, false);
    char folder[kPathBufferSize];
    EXPECT_EQ(PlanSolutionFolder(folder), kNoErr);
    const bool usable = CheckNamesInFolder(nullptr, folder);
    Stop();
    return usable;
  }
  bool ShownPart(const std::string& text) const {
    for (const CapturedMessage& m : messages_) {
      if (m.text.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(NamesInFolder, ANameTheBuildCannotGiveRefusesTheStart) {
  const std::string runtime = "Binding Key=908172\r\n";
  const std::string longName(254, 'a');
  const NameCase cases[] = {
      {"a runtime library", "Renamed File=QBRCORE\r\n" + runtime + "Extension=DLL\r\n",
       "QBRCORE.DLL", "is the name of a runtime file"},
      {"in another case", "Renamed File=qbrnet\r\n" + runtime + "Extension=dll\r\n", "qbrnet.dll",
       "is the name of a runtime file"},
      {"the executable", "Renamed File=Sales Solution\r\n" + runtime + "Extension=EXE\r\n",
       "Sales Solution.EXE", "is the name of a runtime file"},
      {"the user library", "Renamed File=QB_DLL\r\n" + runtime + "Extension=DLL\r\n", "QB_DLL.DLL",
       "is the name of a runtime file"},
      {"the help file", "Renamed File=Runtime Help.qb5\r\n" + runtime + "Extension=qhp\r\n",
       "Runtime Help.qhp", "is the name of a runtime file"},
      {"a temporary copy", "Renamed File=x00000000\r\n", "x00000000",
       "is the name the build gives a temporary copy"},
      {"one with its extension removed", "Renamed File=X00000002.qb5\r\nAddQBExtension=Remove\r\n",
       "X00000002", "is the name the build gives a temporary copy"},
      {"a name of 254 characters", "Renamed File=" + longName + "\r\n", longName,
       "characters long, and a path holds at most 259"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(NamesUsable(c.lines));
    EXPECT_TRUE(ShownPart(Quoted(DataPath("Customers.qb5")) + " cannot be used: "))
        << (messages_.empty() ? "no message" : messages_[0].text);
    EXPECT_TRUE(ShownPart(Quoted(c.shownName))) << c.shownName;
    EXPECT_TRUE(ShownPart(c.reason));
  }
  // The unattended build of the first: a failed start, nothing made.
  messages_.clear();
  RunBuild(cases[0].lines);
  EXPECT_EQ(HeadlessExitStatus(), kExitStartFailed);
  EXPECT_TRUE(FolderNames(Dir() / "out").empty());
  EXPECT_TRUE(ShownPart(Quoted(cases[0].shownName)));
}

// The temporary names the build uses are those of its own copies, one per database: a fourth
// is free with three databases, and a runtime file's name with another extension is too.
TEST_F(NamesInFolder, NamesBesideThoseOfTheBuildAreKept) {
  const NameCase cases[] = {
      {"no copy of that number", "Renamed File=x00000003\r\n", "x00000003", ""},
      {"another extension", "Renamed File=QBRCORE\r\nBinding Key=908172\r\nExtension=USR\r\n",
       "QBRCORE.USR", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(NamesUsable(c.lines)) << (messages_.empty() ? "" : messages_[0].text);
    EXPECT_TRUE(messages_.empty());
  }
}

}  // namespace

namespace {

// Built for real: a new name that climbed and would have been hidden, and a
// solution name with an escape sequence, as names a listing shows.
TEST_F(NamesInFolder, NamesFromTheOptionsFileAreNamesAListingShows) {
  EXPECT_EQ(RunBuild("Renamed File=../escaped\r\nSolution Name=Sa\x1b[31mles\r\n"), kFinishBuilt)
      << (messages_.empty() ? "" : messages_[0].text);
  EXPECT_EQ(FolderNames(Dir() / "out"), (std::vector<std::string>{"Sa_[31mles Folder"}));
  EXPECT_EQ(FolderNames(Dir() / "out" / "Sa_[31mles Folder"),
            (std::vector<std::string>{"Sales.qb5", "Stock.qb5", "___escaped"}));
}

}  // namespace
