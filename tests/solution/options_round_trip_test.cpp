// What a saved options file gives back when it is read: only the renames that were in force,
// the extension as typed, no Scripts menu name made of blanks, and the first key of a file
// saved with a UTF-8 byte-order mark.
#include <cstring>
#include <string>
#include <vector>

#include "common/app_test_env.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/options_lines.h"
#include "solution/solution_state.h"

namespace {

std::string Text(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class OptionsRoundTrip : public AppTest {
 protected:
  void Read(const std::string& text) {
    SetSolutionDefaults();
    (void)ResizeFileList(0);  // shrinking to none cannot fail
    ReadOptionsFile(nullptr, WriteData("options.txt", text).c_str());
  }
};

TEST_F(OptionsRoundTrip, RenamesAreWrittenOnlyWhileRenamingIsOn) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  ASSERT_TRUE(Start({a, b}));
  SolutionDescription& s = Solution();
  RenamedName* names = LockRenamedNames();
  StoreCountedField(names[1].text, 254, reinterpret_cast<const uint8_t*>("Bee"), 3, true);
  UnlockRenamedNames();
  s.renameFiles = 0;  // the name was given, then renaming was switched off again
  std::strcpy(s.location.directory, (DataPath("out") + kPathSeparator).c_str());
  WriteOptionsFile();
  const std::string path = ToolFolder() + "A Solution Options.txt";
  const std::string written = ReadWholeFile(path);
  EXPECT_EQ(written.find("Renamed File"), std::string::npos) << written;

  Stop();
  ASSERT_TRUE(Start());
  ReadOptionsFile(nullptr, path.c_str());
  ASSERT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(Solution().renameFiles, 0) << "a rebuild keeps the names the first build kept";
  EXPECT_EQ(Text(LockRenamedNames()[1].text), "");
  UnlockRenamedNames();
}

TEST_F(OptionsRoundTrip, AnExtensionOnlyLosesTheCharactersANameCannotHold) {
  ASSERT_TRUE(Start());
  const struct {
    const char* value;
    const char* typed;
  } cases[] = {{"CON", "CON"}, {"aux", "aux"}, {"Nul", "Nul"}, {"PRN", "PRN"},
               {"a:b", "a_b"}, {"/..", "___"}, {"USR", "USR"}};
  for (const auto& c : cases) {
    Read(std::string("Extension=") + c.value + "\r\n");
    EXPECT_EQ(Text(Solution().extensionTyped), c.typed) << c.value;
  }
}

TEST_F(OptionsRoundTrip, AScriptsMenuNameOfBlanksOnlyIsNone) {
  ASSERT_TRUE(Start());
  Read("Rename Script Menu=    \r\n");
  EXPECT_EQ(ScriptsMenuName()[0], 0);
  EXPECT_EQ(Solution().customMenus, 0);
  Read("Rename Script Menu= Tools \r\n");
  EXPECT_EQ(Text(ScriptsMenuName()), " Tools ");
  EXPECT_EQ(Solution().customMenus, 1);
}

TEST_F(OptionsRoundTrip, AByteOrderMarkBeforeTheFirstKeyIsPassedOver) {
  ASSERT_TRUE(Start());
  Read("\xEF\xBB\xBFKiosk Mode=1\r\nRemove Access=1\r\n");
  EXPECT_EQ(KioskMode(), 1);
  EXPECT_EQ(Solution().removeAccess, 1);
}

void Collect(void* context, const OptionsLine& line) {
  static_cast<std::vector<std::string>*>(context)->push_back(
      std::string(reinterpret_cast<const char*>(line.key + 1), line.key[0]) + "=" +
      std::string(line.value, static_cast<size_t>(line.valueLength)));
}

// Fed a byte at a time, so a mark split across blocks is seen as one; bytes that only begin
// a mark, or a mark after the start, are text.
TEST(OptionsLinesMark, OnlyAWholeMarkAtTheStartIsDropped) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "Auto=1",
       {"Auto=1"}},
      {"\xEF\xBB"
       "Auto=1",
       {"\xEF\xBB"
        "Auto=1"}},
      {"\xEF\xBB", {}},
      {"Auto=1\n\xEF\xBB\xBF"
       "Kiosk Mode=1",
       {"Auto=1",
        "\xEF\xBB\xBF"
        "Kiosk Mode=1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    OptionsLineSplitter splitter;
    StartOptionsLines(&splitter);
    for (char byte : c.text) {
      const auto b = static_cast<uint8_t>(byte);
      FeedOptionsBytes(&splitter, &b, 1, Collect, &seen);
    }
    FinishOptionsLines(&splitter, Collect, &seen);
    EXPECT_EQ(seen, c.lines) << c.text;
  }
}

}  // namespace
