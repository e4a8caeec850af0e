// A started program per test, kept to itself: the tool's folder (with its log and options
// file), the settings, the sample solution and the output location all live in a temporary
// folder of the test's own. Messages are captured instead of shown, the build's clock runs
// fast so that the minimum phase times cost nothing, and the user's files are read before
// the build so that a test can tell they were left alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "builder/build_clock.h"
#include "builder/build_driver.h"
#include "builder/build_state.h"
#include "builder/cancel_check.h"
#include "engine/vorm.h"
#include "fslayer/file_specs.h"
#include "log/program_folder.h"
#include "sample/sample_solution.h"
#include "services/shell_state.h"
#include "services/user_message.h"
#include "shell/startup.h"
#include "solution/solution_state.h"

namespace fs = std::filesystem;

inline std::string ReadWholeFile(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  std::string bytes(error ? 0 : static_cast<size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') {
        c = '-';
      }
    }
    dir_ = fs::temp_directory_path() / ("zuz-build-" + name);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    fs::create_directories(dir_ / "tool");
    fs::create_directories(dir_ / "out");
    SetProgramFolderForTesting(ToolFolder().c_str());
#ifndef _WIN32
    setenv("XDG_CONFIG_HOME", (dir_ / "config").string().c_str(), 1);
#endif
    SetUserMessageSink(Capture, this);
    SetBuildClock(FastClock);
    ResetBuildState();
    MakeSample(60);
  }

  void TearDown() override {
    Stop();
    SetCancelSource(nullptr);
    SetBuildClock(nullptr);
    SetUserMessageSink(nullptr, nullptr);
    SetProgramFolderForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // (Re)makes the sample solution in data/ and remembers its bytes.
  void MakeSample(int32_t bulkRecords) {
    std::error_code ignored;
    fs::remove_all(dir_ / "data", ignored);
    ASSERT_TRUE(InitCachePart1() && InitVORM(20) && InitCachePart2());
    const std::string error = MakeSampleSolution((dir_ / "data").string(), bulkRecords);
    DisposeVORM();
    DisposeCache();
    ASSERT_EQ(error, "");
    RememberUserFiles();
  }

  void RememberUserFiles() {
    userFiles_.clear();
    for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
      userFiles_[entry.path().filename().string()] = ReadWholeFile(entry.path());
    }
  }

  // The options file: the sample's three files (Sales primary), `lines`, the output
  // location and Auto.
  std::string OptionsText(const std::string& lines, bool autoBuild = true) const {
    std::string text = "Version=1\r\nPrimary File=" + DataPath("Sales.qb5") + "\r\n";
    text += "Secondary File=" + DataPath("Stock.qb5") + "\r\n";
    if (!renamedStock_.empty()) {
      text += "Renamed File=" + renamedStock_ + "\r\n";
    }
    text += "Secondary File=" + DataPath("Customers.qb5") + "\r\n";
    text += lines;
    text += "Solution Location=" + OutputLocation() + "\r\n";
    text += std::string("Auto=") + (autoBuild ? "1" : "0") + "\r\n";
    return text;
  }

  // Starts the program as the shell does, with the options file on its command line; with
  // Auto=1 the build runs inside the start. Gives what FinishSolution answered.
  int16_t RunBuild(const std::string& lines, bool autoBuild = true) {
    const std::string options = (dir_ / "options.txt").string();
    std::ofstream(options, std::ios::binary) << OptionsText(lines, autoBuild);
    arguments_ = {options};
    argv_ = {arguments_[0].c_str()};
    CommandLine commandLine;
#ifdef _WIN32
    commandLine.text = arguments_[0].c_str();
#else
    commandLine.argumentCount = 1;
    commandLine.arguments = argv_.data();
#endif
    started_ = InitApplication(nullptr, commandLine);
    EXPECT_TRUE(started_);
    return Solution().unattendedBuildResult;
  }

  void Stop() {
    if (started_) {
      DisposeApplication();
      started_ = false;
    }
  }

  std::string ToolFolder() const {
    return (dir_ / "tool").string() + kPathSeparator;
  }
  std::string DataPath(const std::string& name) const {
    return (dir_ / "data" / name).string();
  }
  std::string OutputLocation() const {
    return (dir_ / "out").string() + kPathSeparator;
  }
  fs::path SolutionFolder(const std::string& name = "Sales Solution Folder") const {
    return dir_ / "out" / name;
  }
  fs::path Dir() const {
    return dir_;
  }

  std::vector<std::string> FolderNames(const fs::path& folder) const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // True when every user file still holds exactly the bytes it held before the build.
  void ExpectUserFilesUnchanged() const {
    for (const auto& [name, bytes] : userFiles_) {
      EXPECT_TRUE(ReadWholeFile(dir_ / "data" / name) == bytes) << name << " was changed";
    }
  }

  std::string ErrorLogText() const {
    return ReadWholeFile(dir_ / "tool" / "Error Log.txt");
  }

  struct Captured {
    int32_t dialog;
    std::string caption;
    std::string text;
  };
  std::vector<Captured> messages_;
  std::string renamedStock_;

 private:
  static void Capture(void* context, const UserMessage& message) {
    static_cast<BuildTest*>(context)->messages_.push_back(
        {message.dialog, message.caption, message.text});
  }
  // Every reading is a second later than the one before, so each wait ends at its next poll.
  static uint32_t FastClock() {
    static uint32_t now = 0;
    now += 1000;
    return now;
  }

  fs::path dir_;
  std::map<std::string, std::string> userFiles_;
  std::vector<std::string> arguments_;
  std::vector<const char*> argv_;
  bool started_ = false;
};
