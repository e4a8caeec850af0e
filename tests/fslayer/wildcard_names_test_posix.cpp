// Natively "?" and "*" are plain characters of a file name, and "[" and "\" too. A name that
// exists as written names that file; only a name that does not is searched for as a pattern.
#include <gtest/gtest.h>

#include <string>

#include "fslayer/file_ops.h"
#include "fslayer/paths.h"
#include "test_folder.h"

namespace {

std::string NameOf(const FileSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

// Names a pattern would also match, so that a search taking the name for one would meet
// them first as often as not.
void WriteLookAlikes(const TestFolder& folder) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    folder.WriteFile(std::string("Log") + c + "1].txt", "look-alike");
    folder.WriteFile(std::string("Log") + c + ".txt", "look-alike");
  }
}

}  // namespace

TEST(WildcardNames, ANameThatExistsAsWrittenIsThatFile) {
  TestFolder folder;
  WriteLookAlikes(folder);
  for (const char* name : {"Log?.txt", "Log*", "Log[1]?.txt", "Log\\?.txt"}) {
    folder.WriteFile(name, name);
    FileSpec found;
    ASSERT_TRUE(OSFindFileSpec(folder.Join(name).c_str(), &found)) << name;
    EXPECT_EQ(NameOf(found), name);
    FileSpec spec = folder.Spec(name);
    OSHandle handle = kInvalidHandle;
    ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kNoErr) << name;
    EXPECT_EQ(NameOf(spec), name);
    char bytes[32] = {};
    int32_t count = static_cast<int32_t>(std::string(name).size());
    EXPECT_EQ(OSRead(handle, bytes, &count, 0), kNoErr) << name;
    EXPECT_EQ(std::string(bytes), name);
    EXPECT_EQ(OSClose(handle), kNoErr);
  }
}

// A pattern that names no file as written still finds what it matches.
TEST(WildcardNames, ANameThatDoesNotExistIsStillAPattern) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  EXPECT_TRUE(OSPathExists(folder.Join("Sal*.qb5").c_str()));
  EXPECT_TRUE(OSPathExists(folder.Join("Sale?.qb5").c_str()));
  EXPECT_FALSE(OSPathExists(folder.Join("Stock*.qb5").c_str()));
  FileSpec found;
  ASSERT_TRUE(OSFindFileSpec(folder.Join("S*.qb5").c_str(), &found));
  EXPECT_EQ(NameOf(found), "Sales.qb5");
}
