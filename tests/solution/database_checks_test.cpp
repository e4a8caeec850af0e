/*
 * Checks which files pass as databases and which refusals show a message. A missing file is
 * reported, while a wrong version text or a file of another kind is turned down silently. The
 * messages shown are gathered in messages_, where the tests look for them.
 */
#include "solution/database_checks.h"

#include "common/app_test_env.h"
#include "solution/file_list.h"

using DatabaseChecks = AppTest;

TEST_F(DatabaseChecks, AcceptsOnlyVersionTextsBeginningWithPro5Dot) {
  ASSERT_TRUE(Start());
  // Case and the dot both count: "Pro 50 " is as long as "Pro 5.0" but differs at its sixth
  // character.
  const struct {
    const char* version;
    bool accepted;
  } cases[] = {{"Pro 5.0", true},
               {"Pro 5.1", true},
               {"Pro 3.0", false},
               {"pro 5.0", false},
               {"Pro 50 ", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string path = MakeDatabase("v" + std::to_string(n++) + ".qb5", c.version);
    EXPECT_EQ(CheckDatabaseFile(path.c_str()), c.accepted);
  }
  EXPECT_TRUE(messages_.empty()) << "a refused version shows nothing";
}

TEST_F(DatabaseChecks, AMissingFileShowsTheCannotBeOpenedMessage) {
  ASSERT_TRUE(Start());
  const std::string path = DataPath("Missing.qb5");
  EXPECT_FALSE(CheckDatabaseFile(path.c_str()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Caution");
  EXPECT_EQ(messages_[0].text, "\"" + path + "\" cannot be opened.");
}

TEST_F(DatabaseChecks, AFileThatIsNoDatabaseIsRefusedSilently) {
  ASSERT_TRUE(Start());
  const std::string path = WriteData("notes.txt", "Kiosk Mode=1\r\n");
  EXPECT_FALSE(CheckDatabaseFile(path.c_str()));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DatabaseChecks, IsInSolutionFindsTheSameFileOnly) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  ASSERT_TRUE(Start({a}));
  EXPECT_TRUE(IsInSolution(a.c_str()));
  // B exists on disk as well, so the answer has to come from the solution's list and not from
  // whether the file is there.
  EXPECT_FALSE(IsInSolution(b.c_str()));
}
