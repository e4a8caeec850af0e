#include "services/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* text;
  int32_t count;
  std::vector<std::string> paths;
};

const SplitCase kSplitCases[] = {
    {"", 0, {}},
    {"C:\\DATA\\SALES.QB5 D:\\INV.QB5", 2, {"C:\\DATA\\SALES.QB5", "D:\\INV.QB5"}},
    {"\"C:\\My Files\\Sales.qb5\"", 1, {"C:\\My Files\\Sales.qb5"}},
    // A text ending with a backslash loses one count: nothing is taken from it.
    {"C:\\SOLUTION\\", 0, {}},
    {"\\\\SERVER\\SHARE\\A.QB5", 1, {"\\\\SERVER\\SHARE\\A.QB5"}},
    {"C:\\A.QB5 \\\\SRV\\S\\B.QB5", 2, {"C:\\A.QB5", "\\\\SRV\\S\\B.QB5"}},
    {"C:\\A.QB5 C:\\NOTES.TXT C:\\B.QB5", 3, {"C:\\A.QB5", "C:\\NOTES.TXT", "C:\\B.QB5"}},
    // Each path in its own quotes: our rule drops the closing quote and the blank.
    {"\"C:\\A b.qb5\" \"D:\\C d.qb5\"", 2, {"C:\\A b.qb5", "D:\\C d.qb5"}},
    // Three backslashes in a row count twice; the first path is then the empty one before
    // the second pair.
    {"\\\\\\X", 2, {"", "\\\\X"}},
};

}  // namespace

TEST(WindowsCommandLine, SplitsEveryCaseOfTheTable) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CountWindowsPathArguments(c.text), c.count);
    for (size_t i = 0; i < c.paths.size(); ++i) {
      char path[kPathBufferSize];
      ASSERT_TRUE(SplitWindowsPathArgument(static_cast<int32_t>(i + 1), c.text, path));
      EXPECT_EQ(std::string(path), c.paths[i]) << "path " << i + 1;
    }
  }
}

TEST(WindowsCommandLine, APathBeyondTheLastIsEmpty) {
  char path[kPathBufferSize] = "x";
  EXPECT_FALSE(SplitWindowsPathArgument(3, "C:\\A.QB5 D:\\B.QB5", path));
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(SplitWindowsPathArgument(0, "C:\\A.QB5", path));
}

TEST(WindowsCommandLine, AnOverlongPathIsCutInsideTheBuffer) {
  const std::string text = "C:\\" + std::string(600, 'a') + " D:\\B.QB5";
  char path[kPathBufferSize];
  ASSERT_TRUE(SplitWindowsPathArgument(1, text.c_str(), path));
  EXPECT_LT(std::string(path).size(), static_cast<size_t>(kPathBufferSize));
  ASSERT_TRUE(SplitWindowsPathArgument(2, text.c_str(), path));
  EXPECT_STREQ(path, "D:\\B.QB5");
}
