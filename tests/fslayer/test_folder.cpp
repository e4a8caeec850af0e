/*
 * Makes a private folder for a test, fills it and removes it again. The constructor appends the
 * separator to the new path, which is why the other methods can join names by plain concatenation.
 * Names may contain "/" to reach into subfolders that exist already.
 */
#include "test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fslayer/counted_string.h"

TestFolder::TestFolder() {
  path_ = MakeTempFolder();
  EXPECT_FALSE(path_.empty()) << "no temporary folder could be made";
  path_ += kPathSeparator;
}

TestFolder::~TestFolder() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor. If no folder could
  // be made, path_ is a lone separator; cutting it leaves an empty path, which removes nothing.
  std::filesystem::remove_all(path_.substr(0, path_.size() - 1), ignored);
}

FileSpec TestFolder::SpecIn(const std::string& directory, const std::string& name) {
  FileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  OSSetStr(spec.name, name.c_str());
  std::snprintf(spec.directory, sizeof spec.directory, "%s", directory.c_str());
  return spec;
}

void TestFolder::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Join(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << Join(name);
}

std::string TestFolder::ReadFile(const std::string& name) const {
  std::ifstream in(Join(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TestFolder::Exists(const std::string& name) const {
  std::error_code ignored;
  // The status of the link itself is asked for, so a symbolic link with a missing target still
  // counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(Join(name), ignored));
}

std::string TestFolder::MakeFolder(const std::string& name) const {
  std::filesystem::create_directories(Join(name));
  return Join(name) + kPathSeparator;
}
