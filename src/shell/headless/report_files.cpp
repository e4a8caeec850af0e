/*
 * Turns paths into records of size and SHA-256, reading each file at the moment of the call. Both
 * lists are built through DescribeFile, so a file that cannot be read still gets its entry, marked
 * as not read, instead of dropping out. DescribeInputs works from the report's options and
 * arguments, so both must be filled in before it runs.
 */
#include "shell/headless/report_files.h"

#include <algorithm>

#include "fslayer/file_specs.h"
#include "fslayer/folder_listing.h"
#include "services/full_path.h"
#include "services/sha256.h"

ReportedFile DescribeFile(const std::string& path, const char* role) {
  ReportedFile file;
  file.path = path;
  file.role = role;
  uint8_t digest[kSha256Length];
  if (IsPlainFile(path.c_str()) && Sha256OfFile(path.c_str(), digest, &file.size)) {
    char hex[kSha256HexSize];
    Sha256Hex(digest, hex);
    file.sha256 = hex;
    file.read = true;
  } else {
    // Sha256OfFile was given the size to fill, so it is set to 0 here whatever a failed read left
    // in it.
    file.size = 0;
  }
  return file;
}

std::vector<ReportedFile> DescribeInputs(const BuildReport& report) {
  std::vector<ReportedFile> inputs;
  std::vector<std::string> listed;
  if (report.options) {
    for (const ReportedSolutionFile& file : report.options->files) {
      listed.push_back(file.path);
      inputs.push_back(DescribeFile(file.path, "database"));
    }
  }
  for (const std::string& argument : report.arguments) {
    char full[kPathBufferSize];
    const std::string path = MakeFullPath(argument.c_str(), full) ? full : argument;
    // Paths are compared as text, hence the full form above; an argument given twice, or one
    // already listed as a database, is skipped.
    if (std::find(listed.begin(), listed.end(), path) == listed.end()) {
      listed.push_back(path);
      inputs.push_back(DescribeFile(path, "other"));
    }
  }
  return inputs;
}

std::vector<ReportedFile> DescribeFolderFiles(const char* folder) {
  std::vector<std::string> names;
  // A folder that cannot be listed gives none; one whose listing breaks off, the names that
  // came before.
  (void)OSListFolder(
      folder,
      [](void* context, const char* name) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(name);
      },
      &names);
  std::sort(names.begin(), names.end());
  std::string base = folder;
  if (!base.empty() && base.back() != kPathSeparator) {
    base += kPathSeparator;
  }
  std::vector<ReportedFile> files;
  for (const std::string& name : names) {
    ReportedFile file = DescribeFile(base + name, "output");
    // The file is read by folder and name together, but reported by its bare name.
    file.path = name;
    files.push_back(file);
  }
  return files;
}
