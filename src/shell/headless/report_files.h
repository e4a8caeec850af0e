// The files a report names with their size and SHA-256: the run's inputs, and the files a
// build left in its solution folder. Apart from the gathering (build_report.cpp): these read
// the files themselves, through the file layer, once the run is over.
#pragma once

#include <string>
#include <vector>

#include "shell/headless/build_report.h"

// The file at `path` in the report's `role`; a file that is not a plain one or cannot be read
// to its end is not `read`, with size 0 and no digest.
ReportedFile DescribeFile(const std::string& path, const char* role);
// Every database of the report's options, then every other argument not among them (made
// full), each once, in that order.
std::vector<ReportedFile> DescribeInputs(const BuildReport& report);
// Every entry of `folder` by its name in it, in byte order of the names, as "output"; none
// when the folder cannot be listed.
std::vector<ReportedFile> DescribeFolderFiles(const char* folder);
