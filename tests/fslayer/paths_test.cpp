/*
 * Checks how paths are cut, completed, looked up and compared. The pure text cases are written
 * with backslashes and pass through P, so the same table serves both separators. The lookup cases
 * build real files and folders in a TestFolder, and the comparison cases need specs alone, so some
 * of their files and folders do not exist.
 */
#include "fslayer/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "fslayer/counted_string.h"
#include "test_folder.h"

namespace {

// Writes a path with '\' and gives it with this build's separator.
std::string P(std::string path) {
  for (char& c : path) {
    if (c == '\\') {
      c = kPathSeparator;
    }
  }
  return path;
}

#ifdef _WIN32
const char kRoot[] = "C:\\";
#else
const char kRoot[] = "/";
#endif

}  // namespace

TEST(PathPieces, LastComponent) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // A path that ends with a separator, or whose one separator comes first, is returned whole:
  // "\Sales.qb5" stays "\Sales.qb5", while "a\b" gives "b".
  for (const Case& c : {Case{"C:\\Data\\Sales.qb5", "Sales.qb5"}, Case{"C:\\Data\\", "C:\\Data\\"},
                        Case{"Sales.qb5", "Sales.qb5"}, Case{"\\Sales.qb5", "\\Sales.qb5"},
                        Case{"a\\b", "b"}, Case{"", ""}}) {
    std::string path = P(c.path);
    EXPECT_EQ(std::string(OSLastComponent(path.c_str())), P(c.expected)) << c.path;
    // The result must point into the argument and not at a copy. For "a\b" that is offset 3 - 1 =
    // 2.
    EXPECT_EQ(OSLastComponent(path.data()), path.data() + path.size() - P(c.expected).size());
  }
}

TEST(PathPieces, AddBackslashOnlyWhenMissing) {
  // The separator is appended in place, so the buffer needs room beyond the text.
  char path[kPathBufferSize] = "dir";
  OSAddBackslash(path);
  EXPECT_EQ(std::string(path), P("dir\\"));
  OSAddBackslash(path);
  EXPECT_EQ(std::string(path), P("dir\\"));
}

TEST(PathTests, IsDirectoryAcceptsFoldersWithOrWithoutSeparatorAndRoots) {
  TestFolder folder;
  folder.WriteFile("file.qb5", "x");
  const std::string sub = folder.MakeFolder("Sub");
  EXPECT_TRUE(OSIsDirectory(sub.c_str()));
  // Dropping the last character removes the separator that MakeFolder put there.
  EXPECT_TRUE(OSIsDirectory(sub.substr(0, sub.size() - 1).c_str()));
  EXPECT_FALSE(OSIsDirectory(folder.Join("file.qb5").c_str()));
  EXPECT_FALSE(OSIsDirectory(folder.Join("missing").c_str()));
  EXPECT_TRUE(OSIsDirectory(kRoot));
}

TEST(PathTests, PathExistsTakesWildcards) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  folder.MakeFolder("Sub");
  EXPECT_TRUE(OSPathExists(folder.Join("Sales.qb5").c_str()));
  EXPECT_TRUE(OSPathExists(folder.Join("Sub").c_str()));
  EXPECT_TRUE(OSPathExists(folder.Join("*.qb5").c_str()));
  EXPECT_TRUE(OSPathExists(folder.Join("S?les.qb5").c_str()));
  EXPECT_FALSE(OSPathExists(folder.Join("*.xyz").c_str()));
  EXPECT_FALSE(OSPathExists(folder.Join("Missing.qb5").c_str()));
}

TEST(SameFile, ComparesNamesExactlyAndDirectoriesByTheirStoredComponents) {
  TestFolder folder;
  const std::string data = folder.MakeFolder("Data");
  const std::string other = folder.MakeFolder("Other");
  const FileSpec a = TestFolder::SpecIn(data, "Sales.qb5");
  EXPECT_TRUE(OSSameFile(&a, &a));
  // File names are compared with regard to case on Windows too, unlike the folders in front of
  // them.
  const FileSpec upperName = TestFolder::SpecIn(data, "SALES.qb5");
  EXPECT_FALSE(OSSameFile(&a, &upperName));
  const FileSpec elsewhere = TestFolder::SpecIn(other, "Sales.qb5");
  EXPECT_FALSE(OSSameFile(&a, &elsewhere));
  // This names a Data folder inside Data, which was never made. The paths must differ by depth
  // although their last folder has the same name.
  const FileSpec deeper = TestFolder::SpecIn(data + P("Data\\"), "Sales.qb5");
  EXPECT_FALSE(OSSameFile(&a, &deeper));
  const FileSpec inCurrent = TestFolder::SpecIn("", "Sales.qb5");
  EXPECT_TRUE(OSSameFile(&inCurrent, &inCurrent));
}
