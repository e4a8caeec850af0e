// A temporary folder of a test's own (under the system's temporary folder), removed with
// everything in it when the test ends, and small helpers to make fixtures in it.
#pragma once

#include <string>

#include "fslayer/file_specs.h"

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder's path, ending with the separator.
  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + name; }
  // A spec for `name` (ASCII) in this folder.
  FileSpec Spec(const std::string& name) const { return SpecIn(path_, name); }
  static FileSpec SpecIn(const std::string& directory, const std::string& name);

  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Makes `name` (one or more levels) as folders; returns its path with a separator.
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

// A platform shortcut at `linkPath` that points at `target`: a shell link on Windows, a
// symbolic link natively.
bool MakeShortcut(const std::string& linkPath, const std::string& target);

// A new, empty folder under the platform's temporary folder (mkdtemp natively, a unique
// name under the Windows temporary folder there); its path without a trailing separator.
std::string MakeTempFolder();
