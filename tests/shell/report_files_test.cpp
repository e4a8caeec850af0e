// The files a report names: a solution folder's entries by the names the folder holds, each
// with its size and SHA-256.
#include "shell/headless/report_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/scratch_folder.h"
#include "fslayer/file_specs.h"
#include "services/sha256.h"

namespace {

// Written through the C library, which names files in the Windows character set on Windows
// as the tool does, so that a name with 0xE9 is the tool's "e acute".
bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::string Sha256Text(const std::string& bytes) {
  uint8_t digest[kSha256Length];
  EXPECT_TRUE(Sha256OfBytes(bytes.data(), bytes.size(), digest));
  char hex[kSha256HexSize];
  Sha256Hex(digest, hex);
  return hex;
}

}  // namespace

// Sorted by the names' bytes; a name in the Windows character set is the name the tool gave
// the file, and the file is read under it; a folder inside is named but not read.
TEST(ReportedFolderFiles, EachEntryByItsStoredNameWithSizeAndDigest) {
  ScratchFolder scratch("ReportedFolderFiles");
  const std::string folder = scratch.path().string();
  const std::string base = folder + kPathSeparator;
  struct File {
    std::string name, bytes;
  };
  const File files[] = {
      {"b.qb5", "bbbb"}, {"A.qb5", "a"}, {"Caf\xe9.qb5", std::string(5000, 'c')}, {".x", ""}};
  for (const File& file : files) {
    ASSERT_TRUE(WriteBytes(base + file.name, file.bytes)) << file.name;
  }
  std::filesystem::create_directory(scratch.path() / "Runtime");
  const std::vector<ReportedFile> listed = DescribeFolderFiles(folder.c_str());
  struct Expected {
    std::string name;
    bool read;
    uint64_t size;
    std::string sha256;
  };
  const Expected expected[] = {{".x", true, 0, Sha256Text("")},
                               {"A.qb5", true, 1, Sha256Text("a")},
                               {"Caf\xe9.qb5", true, 5000, Sha256Text(std::string(5000, 'c'))},
                               {"Runtime", false, 0, ""},
                               {"b.qb5", true, 4, Sha256Text("bbbb")}};
  ASSERT_EQ(listed.size(), std::size(expected));
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].path, expected[i].name) << i;
    EXPECT_EQ(listed[i].role, "output") << i;
    EXPECT_EQ(listed[i].read, expected[i].read) << expected[i].name;
    EXPECT_EQ(listed[i].size, expected[i].size) << expected[i].name;
    EXPECT_EQ(listed[i].sha256, expected[i].sha256) << expected[i].name;
  }
  // The folder's path with its separator lists the same.
  EXPECT_EQ(DescribeFolderFiles(base.c_str()).size(), listed.size());
}

TEST(ReportedFolderFiles, AFolderThatCannotBeListedGivesNoFiles) {
  ScratchFolder scratch("ReportedFolderFiles");
  const std::string file = (scratch.path() / "file.qb5").string();
  ASSERT_TRUE(WriteBytes(file, "x"));
  for (const std::string& path : {(scratch.path() / "missing").string(), file}) {
    EXPECT_TRUE(DescribeFolderFiles(path.c_str()).empty()) << path;
  }
}
