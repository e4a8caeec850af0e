// Files the GUI cases work on, made by the project's own engine in the case's folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Starts and stops the engine the driver makes its databases with.
bool StartSampleEngine();
void StopSampleEngine();
// A database `folder` + `name` whose header names the version "Pro 5.0", holding `scripts`
// (one-byte id, name) in the script directories a primary file keeps them in.
bool MakeSampleDatabase(const std::string& folder, const std::string& name,
                        const std::vector<std::pair<char, std::string>>& scripts = {});
std::string ReadWholeFile(const std::string& path);
