/*
 * Checks that MakeFullPath puts the current folder before a relative path, drops "." parts and
 * doubled slashes, and keeps a slash at the end.
 */
#include "services/full_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

TEST(FullPath, JoinsTheCurrentFolderAndKeepsLinksAndClimbs) {
  char current[kPathBufferSize];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  const std::string here = current;
  const struct {
    const char* path;
    std::string full;
  } cases[] = {
      {"Sales.qb5", here + "/Sales.qb5"},
      {"./s//Sales.qb5", here + "/s/Sales.qb5"},
      {"/data/./s/", "/data/s/"},
      {"/data/link/../Sales.qb5", "/data/link/../Sales.qb5"},  // ".." is left to the system
      {"/", "/"},
  };
  for (const auto& c : cases) {
    char full[kPathBufferSize];
    ASSERT_TRUE(MakeFullPath(c.path, full)) << c.path;
    EXPECT_EQ(std::string(full), c.full) << c.path;
  }
  char full[kPathBufferSize];
  EXPECT_FALSE(MakeFullPath("", full));
  // The slash and 300 letters make 301 characters: too long a path is refused, not cut.
  EXPECT_FALSE(MakeFullPath(("/" + std::string(300, 'x')).c_str(), full));
}
