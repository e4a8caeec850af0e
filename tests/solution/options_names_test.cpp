// What an options file's names become in the solution folder, and the lines the reader may
// not pass over without a word: a value cut at a NUL character, a custom script that is not
// found in the primary file or that the primary file could not be opened to look for.
#include <string>
#include <vector>

#include "log/error_log.h"
#include "options_file_fixture.h"
#include "services/warnings.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

namespace {

// A text with the NUL characters of its literal.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string Text(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class OptionsNames : public OptionsFileTest {
 protected:
  // Reads `text` into the description as it is (the files already in the list stay).
  void Read(const std::string& text) {
    warnings_.clear();
    path_ = WriteData("options.txt", text);
    ReadOptionsFile(nullptr, path_.c_str());
  }
  std::string Renamed(int32_t index) {
    std::string name = Text(LockRenamedNames()[index].text);
    UnlockRenamedNames();
    return name;
  }
  std::string LogText() const { return ReadWholeFile(Dir() / "tool" / "Error Log.txt"); }
};

TEST_F(OptionsNames, NamesBecomeNamesAListingShowsAndWindowsKeeps) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  const struct {
    std::string line;
    const char* renamed;   // the new name of Sales.qb5 (null: not asked)
    const char* solution;  // the solution name (null: not asked)
    const char* extension;
  } cases[] = {
      {"Renamed File=../escaped", "___escaped", nullptr, nullptr},
      {"Renamed File=.hidden.qb5", "_hidden.qb5", nullptr, nullptr},
      {"Renamed File=Sales\x1b[2J", "Sales_[2J", nullptr, nullptr},
      {"Renamed File=Sa\tles\x7f", "Sa_les_", nullptr, nullptr},
      {"Renamed File=Sales.", "Sales_", nullptr, nullptr},
      {"Renamed File=Sales ", "Sales_", nullptr, nullptr},
      {"Renamed File=Sales..", "Sales__", nullptr, nullptr},
      {"Renamed File=Clients", "Clients", nullptr, nullptr},
      {"Solution Name=Sa\x1b]0;title\x07les", nullptr, "Sa_]0;title_les", nullptr},
      {"Solution Name=.Sales", nullptr, "_Sales", nullptr},
      // " Folder" and ".EXE" follow the solution name: its end is no file name's end.
      {"Solution Name=Sales.", nullptr, "Sales.", nullptr},
      {"Extension=U.", nullptr, nullptr, "U_"},
      {"Extension=U ", nullptr, nullptr, "U_"},
      {"Extension=\x1b[m", nullptr, nullptr, "_[m"},
      {"Extension=USR", nullptr, nullptr, "USR"},
  };
  for (const auto& c : cases) {
    Read(c.line + "\r\n");
    if (c.renamed != nullptr) {
      EXPECT_EQ(Renamed(0), c.renamed) << c.line;
    }
    if (c.solution != nullptr) {
      EXPECT_EQ(Text(Solution().solutionName), c.solution) << c.line;
    }
    if (c.extension != nullptr) {
      EXPECT_EQ(Text(Solution().extensionTyped), c.extension) << c.line;
    }
    EXPECT_TRUE(warnings_.empty()) << c.line << ": " << warnings_.front();
  }
}

TEST_F(OptionsNames, AValueCutAtANulCharacterIsWarnedAbout) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  Read(Bytes("Solution Name=Sales\0Evil\r\nRenamed File=Stock\0.qb5\r\n"));
  EXPECT_EQ(Text(Solution().solutionName), "Sales");
  EXPECT_EQ(Renamed(0), "Stock");
  EXPECT_EQ(warnings_, (std::vector<std::string>{
                           path_ + ": line 1: the value of 'Solution Name' holds a NUL character: "
                                   "only the 5 characters before it are used",
                           path_ + ": line 2: the value of 'Renamed File' holds a NUL character: "
                                   "only the 5 characters before it are used"}));
  SetWarningsRefuseStart(true);
  Read(Bytes("Solution Name=Sales\0Evil\r\n"));
  EXPECT_EQ(Solution().startRefused, 1);
}

TEST_F(OptionsNames, ACustomScriptThatIsNotFoundIsLoggedAndWarnedAbout) {
  const std::string sales = MakeDatabase("Sales.qb5", "Pro 5.0", {{"\x01", "About Sales"}});
  ASSERT_TRUE(Start({sales}));
  Read("Custom About=about sales\r\nCustom Help=Sales Help\r\n");
  EXPECT_NE(AboutScriptId()[0], 0) << "found without regard to case";
  EXPECT_EQ(HelpScriptId()[0], 0);
  EXPECT_EQ(warnings_, (std::vector<std::string>{
                           path_ + ": line 2: 'Custom Help': the primary file Sales.qb5 holds no "
                                   "script 'Sales Help', so no custom script is used"}));
  EXPECT_NE(LogText().find("WRN 0017 Custom script not found in the primary file: Sales Help"),
            std::string::npos)
      << LogText();
  EXPECT_EQ(LogText().find("ERR 0011"), std::string::npos);
  EXPECT_EQ(Solution().startRefused, 0);
  SetWarningsRefuseStart(true);
  Read("Custom Help=Sales Help\r\n");
  EXPECT_EQ(Solution().startRefused, 1);
}

// The primary file held by another open that shares it with nobody: the script cannot be
// looked for, and the log says why as the primary file page does.
TEST_F(OptionsNames, APrimaryFileThatCannotBeOpenedToLookIsLoggedAndWarnedAbout) {
  const std::string sales = MakeDatabase("Sales.qb5", "Pro 5.0", {{"\x01", "About Sales"}});
  ASSERT_TRUE(Start({sales}));
  FileSpec spec;
  MakeFileEntry(sales.c_str(), &spec);
  OSHandle held = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &held, kOpenReadWrite), kNoErr);
  Read("Custom About=About Sales\r\n");
  EXPECT_EQ(OSClose(held), kNoErr);
  EXPECT_EQ(AboutScriptId()[0], 0);
  EXPECT_EQ(warnings_,
            (std::vector<std::string>{
                path_ + ": line 1: 'Custom About': the primary file Sales.qb5 could not be "
                        "opened to find the script 'About Sales', so no custom script is "
                        "used"}));
  const std::string log = LogText();
  const size_t primary = log.find(
      "ERR 0011 When attempting to list scripts to select for about/help menu, error when trying "
      "to open primary file: Sales.qb5");
  const size_t script =
      log.find("WRN 0017 Custom script not found in the primary file: About Sales");
  EXPECT_NE(primary, std::string::npos) << log;
  EXPECT_NE(script, std::string::npos) << log;
  EXPECT_LT(primary, script);
}

}  // namespace
