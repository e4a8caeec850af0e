// The native stand-in for the file-type registry: the shared MIME database's glob lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "wizard/file_types.h"

TEST(MimeFileTypes, AGlobForTheExtensionNamesItsOwner) {
  const auto root = std::filesystem::temp_directory_path() / "zuz-wizard-mime";
  // Clears what a run that stopped early may have left, so that only the lists written below are
  // read.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "user" / "mime");
  std::filesystem::create_directories(root / "shared" / "mime");
  // The two folders cover both line forms, with a leading weight in globs2 and without one in
  // globs, and both environment variables.
  std::ofstream(root / "user" / "mime" / "globs2") << "# comment\n"
                                                   << "50:application/x-thing:*.thg\n"
                                                   << "50:text/x-long:*.longer\n";
  std::ofstream(root / "shared" / "mime" / "globs") << "image/x-old:*.OLD\n";
  setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
  setenv("XDG_DATA_DIRS", (root / "shared").c_str(), 1);

  // "THG" against *.thg and "old" against *.OLD show that case is ignored on either side. "lon"
  // must not match *.longer, so the whole extension counts.
  struct Case {
    const char* extension;
    FileTypeAnswer answer;
    const char* type;
  } cases[] = {{"thg", FileTypeAnswer::kHasType, "application/x-thing"},
               {"THG", FileTypeAnswer::kHasType, "application/x-thing"},
               {"old", FileTypeAnswer::kHasType, "image/x-old"},
               {"lon", FileTypeAnswer::kUnknown, ""},
               {"zzz", FileTypeAnswer::kUnknown, ""}};
  for (const Case& c : cases) {
    char type[64] = {};
    EXPECT_EQ(LookUpPlatformFileType(c.extension, type, sizeof type), c.answer) << c.extension;
    EXPECT_STREQ(type, c.type) << c.extension;
  }
  // The variables belong to the whole process; left set, they would point later tests at a removed
  // folder.
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  std::filesystem::remove_all(root);
}
