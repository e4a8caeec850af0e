/*
 * Checks on real files that ExpandLongPath rewrites a path in place and hands back its last
 * component separately. A mixed-case file is asked for in capitals, so the expected spelling can
 * only come from the names stored on disk.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "common/file_bytes.h"
#include "common/scratch_folder.h"
#include "services/path_arguments.h"

namespace {

class ExpandLongPaths : public ::testing::Test {
 protected:
  std::string DataPath(const std::string& name) const { return (folder_.path() / name).string(); }

  ScratchFolder folder_{std::string("expand-") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

std::string Upper(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can hold.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string Expanded(const std::string& given, std::string* name) {
  char path[kPathBufferSize];
  char last[kPathBufferSize];
  std::snprintf(path, sizeof path, "%s", given.c_str());
  ExpandLongPath(path, last);
  *name = last;
  return path;
}

}  // namespace

TEST_F(ExpandLongPaths, EveryComponentTakesTheFormTheFileSystemStores) {
  const std::string real = DataPath("Sales Report.qb5");
  ASSERT_TRUE(WriteWholeFile(real, "any bytes"));
  std::string name;
  EXPECT_EQ(Expanded(Upper(real), &name), real);
  EXPECT_EQ(name, "Sales Report.qb5");
}

TEST_F(ExpandLongPaths, PathsThatCannotBeExpandedStayAsGiven) {
  // The folder exists but the file does not, and one missing component is enough: even the folders
  // keep their capitals.
  const std::string missing = Upper(DataPath("Missing.qb5"));
  const struct {
    std::string path;
    const char* name;
  } cases[] = {
      {missing, "MISSING.QB5"},
      {"\\\\SERVER\\SHARE\\A.QB5", "A.QB5"},
      {"data\\A.QB5", "A.QB5"},
      {"A.QB5", "A.QB5"},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(Expanded(c.path, &name), c.path);
    EXPECT_EQ(name, c.name) << c.path;
  }
}
