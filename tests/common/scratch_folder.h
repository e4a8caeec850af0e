// A temporary folder of one test's own under the system's temporary folder, removed with
// everything in it when the folder object goes. Its name carries a label (the test's name, cut
// to 60 characters) and a random part, so that two runs of one test at once (two builds, two
// checkouts) never share a folder or remove each other's files.
#pragma once

#include <filesystem>
#include <string>

class ScratchFolder {
 public:
  // Makes "zuz-LABEL-XXXXXXXX" (a '/' of the label made '-'); path() is empty when none could
  // be made.
  explicit ScratchFolder(const std::string& label);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
