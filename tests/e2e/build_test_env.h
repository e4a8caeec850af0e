// A started program per test, kept to itself (common/program_test.h): the tool's folder (with
// its log and options file), the settings, the sample solution and the output location all
// live in a scratch folder of the test's own. Messages are captured instead of shown, the
// build's clock runs fast so that the minimum phase times cost nothing, and the user's files
// are read before the build so that a test can tell they were left alone.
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

#include "builder/driver/build_clock.h"
#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "builder/progress/cancel_check.h"
#include "common/file_bytes.h"
#include "common/program_test.h"
#include "common/test_database.h"
#include "engine/vorm.h"
#include "fslayer/file_specs.h"
#include "sample/sample_solution.h"
#include "services/program_folder.h"
#include "services/shell_state.h"
#include "services/user_message.h"
#include "shell/startup.h"
#include "solution/solution_state.h"

namespace fs = std::filesystem;

class BuildTest : public ProgramTest {
 protected:
  BuildTest() : ProgramTest("build") {}

  void SetUp() override {
    ProgramTest::SetUp();
    fs::create_directories(Dir() / "out");
    SetBuildClock(FastClock);
    ResetBuildState();
    MakeSample(60);
  }

  void TearDown() override {
    Stop();
    SetCancelSource(nullptr);
    SetBuildClock(nullptr);
    ProgramTest::TearDown();
  }

  // (Re)makes the sample solution in data/ and remembers its bytes.
  void MakeSample(int32_t bulkRecords) {
    std::error_code ignored;
    fs::remove_all(Dir() / "data", ignored);
    ASSERT_TRUE(StartTestEngine(20));
    const std::string error = MakeSampleSolution((Dir() / "data").string(), bulkRecords);
    StopTestEngine();
    ASSERT_EQ(error, "");
    RememberUserFiles();
  }

  void RememberUserFiles() {
    userFiles_.clear();
    for (const auto& entry : fs::directory_iterator(Dir() / "data")) {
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
    const std::string options = (Dir() / "options.txt").string();
    WriteWholeFile(options, OptionsText(lines, autoBuild));
    EXPECT_TRUE(Start({options}));
    return Solution().unattendedBuildResult;
  }

  std::string OutputLocation() const { return (Dir() / "out").string() + kPathSeparator; }
  fs::path SolutionFolder(const std::string& name = "Sales Solution Folder") const {
    return Dir() / "out" / name;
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
      EXPECT_TRUE(ReadWholeFile(Dir() / "data" / name) == bytes) << name << " was changed";
    }
  }

  std::string ErrorLogText() const { return ReadWholeFile(Dir() / "tool" / "Error Log.txt"); }

  std::string renamedStock_;

 private:
  // Every reading is a second later than the one before, so each wait ends at its next poll.
  static uint32_t FastClock() {
    static uint32_t now = 0;
    now += 1000;
    return now;
  }

  std::map<std::string, std::string> userFiles_;
};
