// The options file's warnings: what a user who misspelt a key or a value is told, with the
// file and the line; what the writer itself puts in a file is never warned about; and a
// warning refuses the start only when warnings are made to.
#include <cstring>
#include <string>
#include <vector>

#include "builder/driver/build_driver.h"
#include "options_file_fixture.h"
#include "services/warnings.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/options_warnings.h"
#include "solution/solution_state.h"

class OptionsWarnings : public OptionsFileTest {
 protected:
  std::vector<std::string> Read(const std::string& text) {
    warnings_.clear();
    SetSolutionDefaults();
    (void)ResizeFileList(0);  // shrinking to none cannot fail
    path_ = WriteData("options.txt", text);
    ReadOptionsFile(nullptr, path_.c_str());
    return warnings_;
  }
};

TEST_F(OptionsWarnings, EachDoubtfulLineIsNamedWithItsFileLineAndWhatItWasReadAs) {
  ASSERT_TRUE(Start());
  const struct {
    const char* text;
    const char* warning;  // after "FILE: "
  } cases[] = {
      {"Version=1\r\nKiosk Mode=1\r\nSolution Nmae=Stock\r\n",
       "line 3: unknown key 'Solution Nmae' (did you mean 'Solution Name'?)"},
      {"\r\nkiosk mod=1", "line 2: unknown key 'kiosk mod' (did you mean 'Kiosk Mode'?)"},
      {"Kiosk Mode =1", "line 1: unknown key 'Kiosk Mode ' (did you mean 'Kiosk Mode'?)"},
      {"Colour=blue", "line 1: unknown key 'Colour'"},
      {"Auto 1\r\n", "line 1: no \"=\" in 'Auto 1', so it is ignored (did you mean 'Auto=...'?)"},
      {"\n\nSolution Location\n",
       "line 3: no \"=\" in 'Solution Location', so it is ignored (did you mean "
       "'Solution Location=...'?)"},
      {"just some words", "line 1: no \"=\" in 'just some words', so it is ignored"},
      {"Auto=yes", "line 1: 'Auto' takes a number (0 off, any other on): 'yes' is read as 0 (off)"},
      {"Kiosk Mode=1x",
       "line 1: 'Kiosk Mode' takes a number (0 off, any other on): '1x' is read as on"},
      {"Remove Access=",
       "line 1: 'Remove Access' takes a number (0 off, any other on): '' is "
       "read as 0 (off)"},
      {"AddQBExtension=Keep",
       "line 1: 'AddQBExtension' takes Add, Remove or nothing: 'Keep' is read as nothing (the "
       "file names keep their extensions as they are)"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> seen = Read(c.text);
    ASSERT_EQ(seen.size(), 1u) << c.text;
    EXPECT_EQ(seen[0], path_ + ": " + c.warning);
  }
  // The lines are still read as before: the misspelt value switched the option off.
  Read("Kiosk Mode=1\nKiosk Mode=yes\n");
  EXPECT_EQ(KioskMode(), 0);
}

// What the wizard writes (its "Version" line first), empty and blank lines, values the keys
// take in any case, and a last line without its line end pass without a word.
TEST_F(OptionsWarnings, WhatTheWriterWritesAndEmptyLinesAreNotWarnedAbout) {
  const std::string a = MakeDatabase("A.qb5");
  ASSERT_TRUE(Start({a}));
  SolutionDescription& s = Solution();
  s.extensionMode = kExtensionRemove;
  std::strcpy(s.location.directory, (DataPath("out") + kPathSeparator).c_str());
  WriteOptionsFile();
  const std::string written = ReadWholeFile(ToolFolder() + "A Solution Options.txt");
  ASSERT_EQ(written.rfind("Version=1\r\n", 0), 0u) << written;
  EXPECT_EQ(Read(written), std::vector<std::string>{}) << written;
  EXPECT_EQ(Read("\r\n\n   \r\n\t\nVERSION=1\nAddQBExtension=add\nAddQBExtension=\n"
                 "Auto=-0\nKiosk Mode=+2"),
            std::vector<std::string>{});
}

// Strict: a warned-about file refuses the start, so Auto=1 builds nothing; without it the
// same file starts the build as before.
TEST_F(OptionsWarnings, WarningsRefuseTheStartOnlyWhenMadeTo) {
  const std::string a = MakeDatabase("A.qb5");
  std::filesystem::create_directories(DataPath("out"));
  const std::string text =
      "Primary File=" + a + "\nSolution Location=" + DataPath("out") + "\nKiosk Mod=1\nAuto=1\n";
  ASSERT_TRUE(Start());
  SetWarningsRefuseStart(true);
  EXPECT_EQ(Read(text).size(), 1u);
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_TRUE(std::filesystem::is_empty(DataPath("out")));

  // A file line after the warned-about one changes neither what is named nor the refusal.
  const std::string later =
      "Kiosk Mod=1\nPrimary File=" + a + "\nSolution Location=" + DataPath("out") + "\nAuto=1\n";
  const std::vector<std::string> seen = Read(later);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind(path_ + ": line 1: ", 0), 0u) << seen[0];
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_TRUE(std::filesystem::is_empty(DataPath("out")));
  SetWarningsRefuseStart(false);
  const std::string afterFile = "Primary File=" + a + "\nColour=blue\n";
  ASSERT_EQ(Read(afterFile).size(), 1u);
  EXPECT_EQ(warnings_[0], path_ + ": line 2: unknown key 'Colour'");

  Solution().startRefused = 0;
  EXPECT_EQ(Read(text).size(), 1u);
  EXPECT_EQ(Solution().startRefused, 0);
  EXPECT_EQ(LastBuildOutcome(), kBuildBuilt);
  EXPECT_FALSE(std::filesystem::is_empty(DataPath("out")));
}

TEST(NearestOptionsKey, FindsTheKeyMeantAndNothingForAStrangerText) {
  const struct {
    const char* text;
    const char* nearest;
  } cases[] = {{"Solution Nmae", "Solution Name"},
               {"primary file", "Primary File"},
               {"Secondry File", "Secondary File"},
               {"AddQBExtention", "AddQBExtension"},
               {"Aut", "Auto"},
               {"Extensions", "Extension"},
               {"Colour", nullptr},
               {"X", nullptr},
               {"Custom", nullptr}};
  for (const auto& c : cases) {
    const char* found = NearestOptionsKey(c.text, static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(found, c.nearest) << c.text;
  }
}
