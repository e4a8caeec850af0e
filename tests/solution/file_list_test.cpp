#include "solution/file_list.h"

#include <cstring>
#include <string>

#include "common/app_test_env.h"
#include "solution/solution_state.h"

namespace {

// The text is copied before the unlock, so the returned string does not point into the list.
std::string NameAt(int32_t index) {
  const SolutionFileEntry& e = LockEntries()[index];
  std::string name(reinterpret_cast<const char*>(e.name + 1), e.name[0]);
  UnlockEntries();
  return name;
}

std::string RenamedAt(int32_t index) {
  const RenamedName& r = LockRenamedNames()[index];
  std::string name(reinterpret_cast<const char*>(r.text + 1), r.text[0]);
  UnlockRenamedNames();
  return name;
}

void Rename(int32_t index, const char* name) {
  RenamedName* names = LockRenamedNames();
  StoreCountedField(names[index].text, 254, reinterpret_cast<const uint8_t*>(name),
                    static_cast<int32_t>(std::strlen(name)), true);
  UnlockRenamedNames();
}

}  // namespace

TEST(FileEntry, SplitsThePathAndSetsTheFlagBytes) {
  SolutionFileEntry entry;
  const std::string path = std::string("dir") + kPathSeparator + "Sales Report.qb5";
  MakeFileEntry(path.c_str(), &entry);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.name + 1), entry.name[0]),
            "Sales Report.qb5");
  EXPECT_EQ(std::string(entry.directory), std::string("dir") + kPathSeparator);
  // Ten bytes from owner onward are compared in one run; the ninth is the one that starts as 1.
  const uint8_t flags[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(std::memcmp(entry.owner, flags, 10), 0);
}

TEST(FileEntry, AnOverlongPathStaysInsideTheRecord) {
  SolutionFileEntry entry;
  // Both parts are too long. The 300-character name is cut to 255, the most its length byte can
  // hold, and the 401-character directory is cut to leave room for its terminating zero.
  const std::string path = std::string(400, 'd') + kPathSeparator + std::string(300, 'n');
  MakeFileEntry(path.c_str(), &entry);
  EXPECT_EQ(entry.name[0], 255);
  EXPECT_EQ(std::strlen(entry.directory), sizeof entry.directory - 1);
}

using FileList = AppTest;

TEST_F(FileList, RemovingTheFirstOfThreeMovesTheOthersDown) {
  ASSERT_TRUE(Start());
  for (const char* name : {"A.qb5", "B.qb5", "C.qb5"}) {
    ASSERT_EQ(AddSolutionFile(nullptr, DataPath(name).c_str()), kNoErr);
  }
  // The first file stays without a new name, so a renamed list that failed to move would show up
  // as an empty name at index 0 after the removal.
  Rename(1, "Bee");
  Rename(2, "Sea");
  RemoveSolutionFile(0);
  ASSERT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(NameAt(0), "B.qb5");
  EXPECT_EQ(RenamedAt(0), "Bee");
  EXPECT_EQ(NameAt(1), "C.qb5");
  EXPECT_EQ(RenamedAt(1), "Sea");
  // The freed third slot reads as an empty entry that is not renamed.
  EXPECT_EQ(NameAt(2), "");
  EXPECT_EQ(RenamedAt(2), "");
  // Adding again reuses the room and starts not renamed.
  ASSERT_EQ(AddSolutionFile(nullptr, DataPath("D.qb5").c_str()), kNoErr);
  EXPECT_EQ(NameAt(2), "D.qb5");
  EXPECT_EQ(RenamedAt(2), "");
}

TEST_F(FileList, APathOfMoreThan130CharactersIsRefusedWithMinus37) {
  ASSERT_TRUE(Start());
  const std::string folder = DataPath("");
  // Exactly 130 characters with the folder included, the longest path accepted. The test folder
  // must be shorter than that, as the subtraction is unsigned.
  const std::string fits = folder + std::string(130 - folder.size(), 'a');
  const std::string tooLong = fits + "b";
  EXPECT_EQ(AddSolutionFile(nullptr, tooLong.c_str()), kErrBadName);
  EXPECT_EQ(Solution().fileCount, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Caution");
  EXPECT_NE(messages_[0].text.find("-37"), std::string::npos) << messages_[0].text;
  EXPECT_EQ(AddSolutionFile(nullptr, fits.c_str()), kNoErr);
  EXPECT_EQ(Solution().fileCount, 1);
}

TEST_F(FileList, SetPrimaryFileFallsBackToTheFirstAndFillsTheLocationOnce) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(AddSolutionFile(nullptr, DataPath("A.qb5").c_str()), kNoErr);
  ASSERT_EQ(AddSolutionFile(nullptr, DataPath("B.qb5").c_str()), kNoErr);
  SetPrimaryFile(1);
  EXPECT_EQ(Solution().primaryIndex, 1);
  EXPECT_STREQ(Solution().location.directory, DataPath("").c_str());
  std::strcpy(Solution().location.directory, "elsewhere/");
  SetPrimaryFile(7);
  EXPECT_EQ(Solution().primaryIndex, 0);
  EXPECT_EQ(Solution().primaryName[0], 5);
  EXPECT_STREQ(Solution().location.directory, "elsewhere/") << "a set location is kept";
}
