#include "solution/options_file.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/driver/build_driver.h"
#include "common/app_test_env.h"
#include "solution/file_list.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

std::string Text(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The directory already ends in its separator, so the name can be joined on directly.
std::string Path(int32_t index) {
  const SolutionFileEntry& e = LockEntries()[index];
  std::string path = std::string(e.directory) + Text(e.name);
  UnlockEntries();
  return path;
}

std::string Renamed(int32_t index) {
  std::string name = Text(LockRenamedNames()[index].text);
  UnlockRenamedNames();
  return name;
}

// The limit of 255 is what a length byte can count, not the size of the field. The caller must
// pass a text that fits: the binding key, for one, holds 31 characters.
void SetCounted(uint8_t* field, const char* text) {
  StoreCountedField(field, 255, reinterpret_cast<const uint8_t*>(text),
                    static_cast<int32_t>(std::strlen(text)), true);
}

}  // namespace

class OptionsFile : public AppTest {
 protected:
  // A fresh description, then the options file made of `text`.
  void Read(const std::string& text) {
    SetSolutionDefaults();
    (void)ResizeFileList(0);  // shrinking to none cannot fail
    ReadOptionsFile(nullptr, WriteData("options.txt", text).c_str());
  }
};

TEST_F(OptionsFile, EachKeyActsOnItsOption) {
  ASSERT_TRUE(Start());
  SolutionDescription& s = Solution();
  // The key matches in any case but must run right up to the equals sign, so "Kiosk Mode =1" is
  // not recognised. The value is read as a number and any nonzero one is stored as 1: 2 and -3
  // both give 1, while "yes" gives 0.
  const struct {
    const char* text;
    uint8_t kiosk;
  } kiosk[] = {{"kiosk mode=1", 1},     {"Kiosk Mode =1", 0},   {"Kiosk Mode=yes", 0},
               {"Kiosk Mode=2\r\n", 1}, {"KIOSK MODE=-3\n", 1}, {"Kiosk Mode=0", 0}};
  for (const auto& c : kiosk) {
    Read(c.text);
    EXPECT_EQ(KioskMode(), c.kiosk) << c.text;
  }

  // The whole word has to match, in any case. "Added" only begins like a known word and falls back
  // to keep, as an empty value does.
  const struct {
    const char* text;
    int16_t mode;
  } modes[] = {{"AddQBExtension=Add", kExtensionAdd},
               {"AddQBExtension=remove", kExtensionRemove},
               {"AddQBExtension=", kExtensionKeep},
               {"AddQBExtension=Added", kExtensionKeep}};
  for (const auto& c : modes) {
    Read(c.text);
    EXPECT_EQ(s.extensionMode, c.mode) << c.text;
  }

  // A key that is not empty also switches the runtime on; of its 40 characters the first 31 are
  // kept.
  Read("Binding Key=" + std::string(40, 'k') + "\r\n");
  EXPECT_EQ(s.createRuntime, 1);
  EXPECT_EQ(Text(s.bindingKey), std::string(31, 'k'));
  Read("Binding Key=abc\r\nBinding Key=\r\n");
  EXPECT_EQ(s.createRuntime, 0) << "an empty key switches the runtime off";

  Read("Extension=USRX\r\nRemove Access=1\r\nRename Script Menu=" + std::string(40, 'm'));
  EXPECT_EQ(Text(s.extensionTyped), "USR");
  EXPECT_EQ(s.removeAccess, 1);
  EXPECT_EQ(Text(ScriptsMenuName()), std::string(31, 'm'));
  EXPECT_EQ(s.customMenus, 1) << "a Scripts menu name switches custom menus on";

  Read("Renamed File=Stock\r\n");
  EXPECT_EQ(s.renameFiles, 0) << "a renamed name before any file is ignored";
}

TEST_F(OptionsFile, TheLocationGetsItsSeparatorAndAnOverlongOneIsRefused) {
  ASSERT_TRUE(Start());
  const std::string folder = DataPath("Solutions");
  Read("Solution Location=" + folder + "\r\n");
  EXPECT_EQ(std::string(Solution().location.directory), folder + kPathSeparator);
  // The overlong location is refused as a whole rather than cut, so the one from the line before
  // stays in force.
  Read("Solution Location=" + folder + "\r\nSolution Location=" + std::string(300, 'x') + "\r\n");
  EXPECT_EQ(std::string(Solution().location.directory), folder + kPathSeparator);
}

TEST_F(OptionsFile, NamesFromTheFileCannotLeaveTheLocationOrNameADevice) {
  const std::string a = MakeDatabase("A.qb5");
  ASSERT_TRUE(Start());
  Read("Primary File=" + a + "\r\nRenamed File=..\\..\\evil.qb5\r\nSolution Name=CON\r\n" +
       "Extension=/..\r\n");
  ASSERT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(Renamed(0), "___.._evil.qb5");
  EXPECT_EQ(Text(Solution().solutionName), "_CON");
  EXPECT_EQ(Solution().nameEdited, 1);
  EXPECT_EQ(Text(Solution().extensionTyped), "___");
  Read("Primary File=" + a + "\r\nRenamed File=" + std::string(400, 'r') + "\r\n");
  EXPECT_EQ(Renamed(0), std::string(254, 'r'));
}

TEST_F(OptionsFile, MissingFilesAreSkippedWithTheirMessage) {
  const std::string a = MakeDatabase("A.qb5");
  ASSERT_TRUE(Start());
  // The missing primary file is passed over with one message and reading goes on. A is then taken
  // once, and its second line adds neither an entry nor a message.
  Read("Primary File=" + DataPath("Gone.qb5") + "\r\nSecondary File=" + a +
       "\r\nSecondary File=" + a + "\r\n");
  EXPECT_EQ(Solution().fileCount, 1) << "a file already in the list is not taken again";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].text.find("Gone.qb5"), std::string::npos);
  // Cleared so that the next check sees only what the two unopenable paths might show.
  messages_.clear();
  ReadOptionsFile(nullptr, DataPath("no such options.txt").c_str());
  ReadOptionsFile(nullptr, "");
  EXPECT_TRUE(messages_.empty()) << "a file that cannot be opened reads as empty";
}

TEST_F(OptionsFile, ALastAutoLineWithoutLineEndStartsTheBuild) {
  const std::string a = MakeDatabase("A.qb5");
  std::filesystem::create_directories(DataPath("out"));
  ASSERT_TRUE(Start());
  // The text ends right after "1", so the reader has to take a last line that has no line end.
  Read("Primary File=" + a + "\r\nSolution Location=" + DataPath("out") + "\r\nAuto=1");
  EXPECT_EQ(Solution().autoBuild, 1);
  EXPECT_EQ(Solution().unattendedBuildResult, kFinishBuilt);
  // The folder takes its name from the primary file, as no solution name was given: "A.qb5" gives
  // "A Solution Folder".
  EXPECT_TRUE(std::filesystem::exists(Dir() / "data" / "out" / "A Solution Folder"));
  EXPECT_TRUE(messages_.empty()) << "an unattended build shows no result dialog";
}

TEST_F(OptionsFile, AWrittenFileReadsBackIntoAFreshStartAsTheSameDescription) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5", "Pro 5.0", {{"a1", "About Box"}, {"h2", "Help Me"}});
  const std::string c = MakeDatabase("C.qb5");
  ASSERT_TRUE(Start({a, b, c}));
  // This reference is used again after Stop and the second Start, so Solution() has to return the
  // same object throughout.
  SolutionDescription& s = Solution();
  RenamedName* names = LockRenamedNames();
  SetCounted(names[1].text, "Stock.qb5");
  SetCounted(names[2].text, "Cee");
  UnlockRenamedNames();
  s.renameFiles = 1;
  // The primary file is deliberately not the first in the list, so the order written differs from
  // the order held.
  SetPrimaryFile(1);
  SetCounted(s.solutionName, "Round Trip");
  s.nameEdited = 1;
  s.createRuntime = 1;
  SetCounted(s.bindingKey, "secret");
  s.removeAccess = 1;
  s.extensionMode = kExtensionAdd;
  SetSolutionExtension("ABC");
  SetCounted(s.aboutScriptName, "About Box");
  SetCounted(s.helpScriptName, "help me");
  // The length of 7 counts the two blanks at the end, which have to survive both writing and
  // reading.
  StoreCountedField(ScriptsMenuName(), 31, reinterpret_cast<const uint8_t*>("Tools  "), 7, false);
  const std::string location = DataPath("out") + kPathSeparator;
  std::strcpy(s.location.directory, location.c_str());

  WriteOptionsFile();
  const std::string path = ToolFolder() + "Round Trip Options.txt";
  // The primary file comes first and the others follow in list order, so A, B, C is written as B,
  // A, C. A renamed line stands directly below its file because the reader gives the name to the
  // last file it took. A has no new name and so gets no such line.
  const std::string expected = "Version=1\r\nPrimary File=" + b +
                               "\r\nRenamed File=Stock.qb5\r\nSecondary File=" + a +
                               "\r\nSecondary File=" + c +
                               "\r\nRenamed File=Cee\r\n"
                               "Solution Name=Round Trip\r\nBinding Key=secret\r\n"
                               "Kiosk Mode=0\r\nRemove Access=1\r\nAddQBExtension=Add\r\n"
                               "Custom About=About Box\r\nCustom Help=help me\r\n"
                               "Rename Script Menu=Tools  \r\nExtension=ABC\r\n"
                               "Solution Location=" +
                               location + "\r\nAuto=0\r\n";
  EXPECT_EQ(ReadWholeFile(path), expected);

  // Restarting drops the description held in memory, so the values checked below must come from
  // the file.
  Stop();
  ASSERT_TRUE(Start());
  ReadOptionsFile(nullptr, path.c_str());
  ASSERT_EQ(s.fileCount, 3);
  EXPECT_EQ(Path(0), b);
  EXPECT_EQ(Path(1), a);
  EXPECT_EQ(Path(2), c);
  // B was at index 1 when written but was the first file read, so it is now at index 0, and its
  // new name has moved with it.
  EXPECT_EQ(s.primaryIndex, 0);
  EXPECT_EQ(Renamed(0), "Stock.qb5");
  EXPECT_EQ(Renamed(1), "");
  EXPECT_EQ(Renamed(2), "Cee");
  EXPECT_EQ(s.renameFiles, 1);
  EXPECT_EQ(Text(s.solutionName), "Round Trip");
  EXPECT_EQ(Text(s.bindingKey), "secret");
  EXPECT_EQ(s.createRuntime, 1);
  EXPECT_EQ(KioskMode(), 0);
  EXPECT_EQ(s.removeAccess, 1);
  EXPECT_EQ(s.extensionMode, kExtensionAdd);
  EXPECT_EQ(Text(s.extensionTyped), "ABC");
  EXPECT_EQ(std::string(s.location.directory), location);
  // The text of the id is itself counted: a byte of 2, then "a1", three bytes in all. The literal
  // is split because 'a' and '1' are hex digits and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(Text(AboutScriptId()), std::string("\x02"
                                               "a1",
                                               3));
  EXPECT_EQ(Text(HelpScriptId()), std::string("\x02"
                                              "h2",
                                              3))
      << "found without regard to case";
  EXPECT_EQ(Text(ScriptsMenuName()), "Tools  ");
  EXPECT_EQ(s.customMenus, 1);
  EXPECT_EQ(s.autoBuild, 0);
}

TEST_F(OptionsFile, AScriptThatIsNotInThePrimaryFileLeavesTheIdEmpty) {
  const std::string b = MakeDatabase("B.qb5", "Pro 5.0", {{"a1", "About Box"}});
  ASSERT_TRUE(Start());
  Read("Primary File=" + b + "\r\nCustom About=Nothing Like It\r\nCustom Help=\r\n");
  EXPECT_EQ(AboutScriptId()[0], 0);
  EXPECT_EQ(HelpScriptId()[0], 0);
  // Neither key found a script, so nothing switched custom menus on.
  EXPECT_EQ(Solution().customMenus, 0);
  Read("Primary File=" + b + "\r\nCustom About=about box\r\n");
  // The outer count is 3: the inner length byte and the two characters of "a1".
  EXPECT_EQ(AboutScriptId()[0], 3);
}

TEST_F(OptionsFile, ADamagedFileOfEveryKeyWithGarbageValuesIsReadWithoutHarm) {
  ASSERT_TRUE(Start());
  const char* keys[] = {
      "Primary File",       "Secondary File", "Renamed File",      "Solution Name", "Binding Key",
      "Kiosk Mode",         "Remove Access",  "AddQBExtension",    "Custom About",  "Custom Help",
      "Rename Script Menu", "Extension",      "Solution Location", "Auto",          "Version"};
  std::string text;
  // A fixed seed gives the same garbage on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  for (int line = 0; line < 600; ++line) {
    text += keys[next() % (sizeof keys / sizeof keys[0])];
    text += '=';
    // Lengths go up to 1499, far beyond what the fields can hold, and also include 0.
    const uint32_t length = next() % 1500;
    for (uint32_t i = 0; i < length; ++i) {
      // The low bits of a generator of this kind repeat after a short cycle, so the character is
      // taken from higher bits.
      const char c = static_cast<char>(next() >> 16);
      // A line feed inside a value would end the line early and leave the rest without its key.
      text += c == '\n' ? '\r' : c;
    }
    text += line % 3 == 0 ? "\n" : "\r\n";
  }
  text += "Auto=0";  // the reader acts on the last value only after every line
  Read(text);
  SolutionDescription& s = Solution();
  // No garbage path names an existing database, so no file line may add an entry.
  EXPECT_EQ(s.fileCount, 0);
  EXPECT_EQ(s.autoBuild, 0);
  EXPECT_LE(s.solutionName[0], 255);
  // A count above the field's room would send later readers past its end, so each count is held to
  // its limit.
  EXPECT_LE(s.bindingKey[0], 31);
  EXPECT_LE(s.extensionTyped[0], 3);
  EXPECT_LE(ScriptsMenuName()[0], 31);
  EXPECT_LT(std::strlen(s.location.directory), static_cast<size_t>(kPathBufferSize));
}
