// Where the options file is written: beside the program, or in the user's folder for the tool
// when the program's folder refuses a file (a path below a plain file stands for a folder the
// user cannot write; it stops root too). Either way the file reads back.
#include <filesystem>
#include <string>

#include "common/app_test_env.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

class OptionsFileFolder : public AppTest {};

TEST_F(OptionsFileFolder, AProgramFolderThatRefusesTheFileMovesItToTheUsersFolder) {
  const std::string a = MakeDatabase("A.qb5");
#ifdef _WIN32
  std::filesystem::create_directories(Dir() / "local");
  const std::string userFolder = (Dir() / "local").string() + "\\Quillbase Zuzararur\\";
#else
  const std::string userFolder = (Dir() / "state").string() + "/quillbase-zuzararur/";
#endif
  const std::string plain = WriteData("plain", "not a folder");
  const struct {
    std::string programFolder;
    std::string written;
  } cases[] = {
      {ToolFolder(), ToolFolder() + "A Solution Options.txt"},
      {plain + kPathSeparator + "tool", userFolder + "A Solution Options.txt"},
  };
  for (const auto& c : cases) {
    SetProgramFolderForTesting(c.programFolder.c_str());
    ASSERT_TRUE(Start({a}));
    Solution().removeAccess = 1;
    WriteOptionsFile();
    Stop();
    ASSERT_TRUE(std::filesystem::exists(c.written)) << c.programFolder;
    EXPECT_EQ(std::filesystem::exists(userFolder), c.written.rfind(userFolder, 0) == 0)
        << "the user's folder is made only when it is needed";
    ASSERT_TRUE(Start());
    ReadOptionsFile(nullptr, c.written.c_str());
    EXPECT_EQ(Solution().fileCount, 1) << c.programFolder;
    EXPECT_EQ(Solution().removeAccess, 1) << c.programFolder;
    Stop();
  }
}
