#include <filesystem>

#include "fslayer/char_tables.h"
#include "shell/app_test_env.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

std::string EntryName(int32_t index) {
  const SolutionFileEntry& entry = LockEntries()[index];
  char name[256];
  OSToWindowsChars(entry.name + 1, name, entry.name[0]);
  UnlockEntries();
  return std::string(name, entry.name[0]);
}

}  // namespace

using CommandLineIntake = AppTest;

TEST_F(CommandLineIntake, AnEmptyCommandLineTakesNothing) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Solution().fileCount, 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Solution().bindingKey[0], 6);  // the default key of string 26
}

TEST_F(CommandLineIntake, DatabasesAreTakenAndTheOtherPathIsReadAsOptions) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  const std::string notes = WriteData("NOTES.TXT", "Kiosk Mode=1\r\n");
  ASSERT_TRUE(Start({a, notes, b}));
  ASSERT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(EntryName(0), "A.qb5");
  EXPECT_EQ(EntryName(1), "B.qb5");
  EXPECT_EQ(Solution().primaryIndex, 0);
  EXPECT_EQ(Solution().primaryName[0], 5);
  EXPECT_EQ(KioskMode(), 1) << "the non-database argument went to the options reader";
  EXPECT_STREQ(Solution().location.directory,
               (Dir() / "data").string().append(1, kPathSeparator).c_str());
  EXPECT_EQ(MemSize(Solution().renamedNames), 2 * sizeof(RenamedName));
}

TEST_F(CommandLineIntake, ADatabaseNamedTwiceIsTakenTwice) {
  const std::string a = MakeDatabase("A.qb5");
  ASSERT_TRUE(Start({a, a}));
  EXPECT_EQ(Solution().fileCount, 2);
}

TEST_F(CommandLineIntake, RefusedPathsBecomeTheOptionsArgument) {
  const std::string old = MakeDatabase("Old.qb5", "Pro 3.0");
  const std::string missing = DataPath("Missing.qb5");
  ASSERT_TRUE(Start({old, missing}));
  EXPECT_EQ(Solution().fileCount, 0);
  ASSERT_EQ(messages_.size(), 1u) << "only the missing file shows a message";
  EXPECT_NE(messages_[0].text.find("Missing.qb5"), std::string::npos);
}

#ifndef _WIN32
// Natively a symbolic link named with .lnk stands for a shortcut.
TEST_F(CommandLineIntake, AShortcutIsReplacedByItsTarget) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string link = DataPath("Sales.lnk");
  std::filesystem::create_symlink(sales, link);
  ASSERT_TRUE(Start({link}));
  ASSERT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(EntryName(0), "Sales.qb5");
}
#endif
