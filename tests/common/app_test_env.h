// A started program for each test (program_test.h: its own folder, settings and captured
// messages), with a "data" folder for the databases a test makes with the project's own
// engine (any version text, scripts) and a fixed clock for the log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/file_bytes.h"
#include "common/program_test.h"
#include "common/test_database.h"
#include "engine/vorm.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "fslayer/tick_count.h"
#include "log/time_of_day.h"
#include "services/program_folder.h"
#include "services/shell_state.h"
#include "services/user_message.h"
#include "shell/startup.h"

class AppTest : public ProgramTest {
 protected:
  AppTest() : ProgramTest("app") {}

  void SetUp() override {
    ProgramTest::SetUp();
    std::filesystem::create_directories(Dir() / "data");
    SetTimeOfDaySource(FixedTime);
    SetTickSource(FastTicks);  // a build's minimum waits pass at once
  }

  void TearDown() override {
    Stop();
    SetTimeOfDaySource(nullptr);
    SetTickSource(nullptr);
    ProgramTest::TearDown();
  }

  std::string WriteData(const std::string& name, const std::string& bytes) {
    const std::string path = DataPath(name);
    WriteWholeFile(path, bytes);
    return path;
  }

  // A database in the data folder whose version text is `version` (7 characters), holding
  // `scripts` in the primary file's script directories [17, 3] and [17, 5]. Before Start()
  // the engine is started for it alone.
  std::string MakeDatabase(const std::string& name, const std::string& version = "Pro 5.0",
                           const std::vector<TestScript>& scripts = {}) {
    const bool ownEngine = !Started();
    if (ownEngine) {
      EXPECT_TRUE(StartTestEngine(200));
    }
    const std::string folder = (Dir() / "data").string() + kPathSeparator;
    EXPECT_EQ(MakeTestDatabase(folder, name, version, scripts), "");
    if (ownEngine) {
      StopTestEngine();
    }
    return DataPath(name);
  }

 private:
  static void FixedTime(TimeOfDay* time) { *time = TimeOfDay{9, 5, 3, 7}; }
  static uint32_t FastTicks() {
    static uint32_t ticks = 0;
    return ticks += 500;
  }
};
