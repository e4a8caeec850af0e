// A path split into a spec as written: the directory with its last separator, the name in the
// engine character set, nothing looked up, and the limits of the spec's two fields.
#include <gtest/gtest.h>

#include <string>

#include "fslayer/char_tables.h"
#include "fslayer/file_specs.h"

namespace {

std::string P(const std::string& text) {
  std::string path = text;
  for (char& c : path) {
    if (c == '/') {
      c = kPathSeparator;
    }
  }
  return path;
}

}  // namespace

TEST(SpecOfPath, SplitsAtTheLastSeparatorWithoutLookingTheNameUp) {
  struct Case {
    std::string path;
    bool ok;
    std::string directory;
    std::string name;
  };
  const std::string longName(255, 'n');
  const std::string longDirectory = "/" + std::string(258, 'd') + "/";  // 260 with both
  const Case cases[] = {
      {P("/data/Sales.qb5"), true, P("/data/"), "Sales.qb5"},
      {P("/data/Log?.txt"), true, P("/data/"), "Log?.txt"},        // no pattern: not searched
      {P("/data/Caf\xe9.qb5"), true, P("/data/"), "Caf\xe9.qb5"},  // held in the engine set
      {"Sales.qb5", true, "", "Sales.qb5"},
      {P("/a/b/c"), true, P("/a/b/"), "c"},
      {P("/data/") + longName, true, P("/data/"), longName},
      {P("/data/") + longName + "x", false, "", ""},
      {P("/data/"), false, "", ""},  // a folder names no file
      {"", false, "", ""},
      {P(longDirectory.substr(1)) + "x", true, P(longDirectory.substr(1)), "x"},  // 259
      {P(longDirectory) + "x", false, "", ""},  // the directory needs 261 bytes
  };
  for (const Case& c : cases) {
    FileSpec spec;
    spec.name[0] = 7;  // zeroed whatever the answer
    ASSERT_EQ(OSSpecOfPath(c.path.c_str(), &spec), c.ok) << c.path;
    EXPECT_EQ(std::string(spec.directory), c.directory) << c.path;
    std::string name(c.name.size(), 0);
    OSToWindowsChars(spec.name + 1, name.data(), spec.name[0]);
    EXPECT_EQ(spec.name[0], c.name.size()) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
  FileSpec spec;
  ASSERT_TRUE(OSSpecOfPath(P("/data/Caf\xe9.qb5").c_str(), &spec));
  EXPECT_EQ(spec.name[4], kWindowsToEngine[0xe9]);
}
