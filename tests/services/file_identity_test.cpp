// Two names are one file when they reach one file, however they are spelt; only names that
// reach nothing yet are compared by their full paths.
#include "services/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_bytes.h"
#include "common/scratch_folder.h"

namespace fs = std::filesystem;

// The rows fall into three groups: both names reach something, only one does, or neither does.
// Each row is checked in the order written, so the existing file always comes first in the mixed
// row.
TEST(FileIdentity, NamesAreOneFileWhenTheyReachOneFile) {
  ScratchFolder scratch("file-identity");
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "sub");
  ASSERT_TRUE(WriteWholeFile(dir / "a.txt", "a"));
  ASSERT_TRUE(WriteWholeFile(dir / "b.txt", "a"));  // equal bytes, another file
  const fs::path before = fs::current_path();
  // The relative rows depend on this folder: from "sub", "../a.txt" reaches the a.txt made above
  // and "." is "sub" itself. The folder must exist before the process can move into it.
  fs::current_path(dir / "sub");
  const std::string a = (dir / "a.txt").string();
  const struct {
    std::string first, second;
    bool one;
  } cases[] = {
      {a, a, true},
      {a, (fs::path("..") / "a.txt").string(), true},                  // relative
      {a, (dir / "sub" / ".." / "a.txt").string(), true},              // a climb
      {a, (dir / "b.txt").string(), false},                            // same bytes
      {a, (dir / "new.txt").string(), false},                          // one does not exist
      {(dir / "new.txt").string(), (dir / "new.txt").string(), true},  // neither: by path
      {(dir / "new.txt").string(), (fs::path("..") / "new.txt").string(), true},
      {(dir / "new.txt").string(), (dir / "other.txt").string(), false},
      {(dir / "none" / "x").string(), (dir / "none" / "." / "x").string(), true},  // no folder
      {(dir / "none" / "x").string(), (dir / "nix" / "x").string(), false},
      {(dir / "sub").string(), ".", true},  // folders have an identity too
  };
  // EXPECT lets the loop run on after a mismatch, so every row is tried and the line that restores
  // the working folder is still reached.
  for (const auto& c : cases) {
    EXPECT_EQ(NamesOneFile(c.first.c_str(), c.second.c_str()), c.one)
        << c.first << " | " << c.second;
  }
  // The working folder belongs to the whole process, so leaving it changed would alter how later
  // tests resolve relative names.
  fs::current_path(before);
}

#ifdef _WIN32
TEST(FileIdentity, OnWindowsTheCaseOfANameDoesNotMakeAnotherFile) {
  ScratchFolder scratch("file-identity-case");
  ASSERT_TRUE(WriteWholeFile(scratch.path() / "Sales.txt", "a"));
  EXPECT_TRUE(NamesOneFile((scratch.path() / "Sales.txt").string().c_str(),
                           (scratch.path() / "SALES.TXT").string().c_str()));
  // Neither spelling exists here, so the file system cannot match them and the comparison of full
  // paths has to ignore case itself.
  EXPECT_TRUE(NamesOneFile((scratch.path() / "New.txt").string().c_str(),
                           (scratch.path() / "NEW.TXT").string().c_str()));
}
#else
// Links, hard links and the names of the process's own streams natively.
TEST(FileIdentity, LinksAndStreamNamesReachTheFileBehindThem) {
  ScratchFolder scratch("file-identity-links");
  const fs::path dir = scratch.path();
  ASSERT_TRUE(WriteWholeFile(dir / "a.txt", "a"));
  fs::create_symlink(dir / "a.txt", dir / "link");
  fs::create_hard_link(dir / "a.txt", dir / "hard");
  // The link itself exists but its target is never made, so following it reaches no file.
  fs::create_symlink(dir / "missing", dir / "dangling");
  const std::string a = (dir / "a.txt").string();
  EXPECT_TRUE(NamesOneFile(a.c_str(), (dir / "link").string().c_str()));
  EXPECT_TRUE(NamesOneFile(a.c_str(), (dir / "hard").string().c_str()));
  EXPECT_FALSE(NamesOneFile(a.c_str(), (dir / "dangling").string().c_str()));
  EXPECT_FALSE(NamesOneFile("A.TXT", "a.txt")) << "names are exact natively";

  FileIdentity stream;
  FileIdentity named;
  // Descriptor 2 is standard error. Its identity is taken once from the descriptor and once by
  // name, and ASSERT keeps unfilled values out of the comparison.
  ASSERT_TRUE(GetStandardStreamIdentity(2, &stream));
  ASSERT_TRUE(GetFileIdentity("/dev/stderr", &named));
  EXPECT_EQ(stream, named);
  EXPECT_FALSE(GetStandardStreamIdentity(0, &stream)) << "only output streams are asked for";
}
#endif
