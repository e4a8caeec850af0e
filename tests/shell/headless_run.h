// Runs the headless program from a copy in the test's folder, with standard output and
// standard error kept apart (a pipeline reads the one and shows the other).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct HeadlessRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline HeadlessRun RunHeadless(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& errFile) {
  std::string command = "'" + program.string() + "'";
  for (const std::string& a : arguments) {
    command += " '" + a + "'";
  }
  command += " 2>'" + errFile.string() + "'";
  HeadlessRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.out.append(buffer, n);
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile, std::ios::binary);
  std::stringstream text;
  text << err.rdbuf();
  run.err = text.str();
  return run;
}
