// A started program for each test, kept to itself: the tool's folder, the settings and every
// database live in a temporary folder of the test's own; messages are captured instead of
// shown; the log's clock is fixed. Databases with a chosen version text and scripts are made
// with the project's own engine.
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

#include "engine/vorm.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "fslayer/tick_count.h"
#include "log/program_folder.h"
#include "log/time_of_day.h"
#include "services/shell_state.h"
#include "services/user_message.h"
#include "shell/startup.h"

struct CapturedMessage {
  int32_t dialog;
  std::string caption;
  std::string text;
};

struct TestScript {
  std::string id;  // the id's component bytes (1 to 5 of them)
  std::string name;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("zuz-app-") + info->test_suite_name() + "-" + info->name());
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::create_directories(dir_ / "tool");
    std::filesystem::create_directories(dir_ / "data");
    SetProgramFolderForTesting(ToolFolder().c_str());
#ifndef _WIN32
    setenv("XDG_CONFIG_HOME", (dir_ / "config").string().c_str(), 1);
#endif
    SetUserMessageSink(Capture, this);
    SetTimeOfDaySource(FixedTime);
    SetTickSource(FastTicks);  // a build's minimum waits pass at once
  }

  void TearDown() override {
    Stop();
    SetUserMessageSink(nullptr, nullptr);
    SetTimeOfDaySource(nullptr);
    SetTickSource(nullptr);
    SetProgramFolderForTesting(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Starts the program with these paths on its command line: natively as argv, in the
  // Windows build as one text with the paths separated by blanks.
  bool Start(const std::vector<std::string>& paths = {}) {
    arguments_ = paths;
    argv_.clear();
    for (const std::string& p : arguments_) {
      argv_.push_back(p.c_str());
    }
    CommandLine commandLine;
#ifdef _WIN32
    text_.clear();
    for (const std::string& p : arguments_) {
      text_ += (text_.empty() ? "" : " ") + p;
    }
    commandLine.text = text_.c_str();
#else
    commandLine.argumentCount = static_cast<int32_t>(argv_.size());
    commandLine.arguments = argv_.data();
#endif
    started_ = InitApplication(nullptr, commandLine);
    return started_;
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
  std::filesystem::path Dir() const {
    return dir_;
  }

  std::string WriteData(const std::string& name, const std::string& bytes) {
    const std::string path = DataPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
      return bytes;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      bytes.append(buffer, n);
    }
    std::fclose(file);
    return bytes;
  }

  // A database in the data folder whose version text is `version` (7 characters), holding
  // `scripts` in the primary file's script directories [17, 3] and [17, 5].
  std::string MakeDatabase(const std::string& name, const std::string& version = "Pro 5.0",
                           const std::vector<TestScript>& scripts = {}) {
    const std::string path = DataPath(name);
    const bool ownEngine = !started_;
    if (ownEngine) {
      EXPECT_TRUE(InitCachePart1() && InitVORM(200) && InitCachePart2());
    }
    FileSpec spec = {};
    OSSetStr(spec.name, name.c_str());
    const std::string folder = (dir_ / "data").string() + kPathSeparator;
    std::snprintf(spec.directory, sizeof spec.directory, "%s", folder.c_str());
    EngineId id = 0;
    LocalGetNewId(&id);
    OpenFileRecord record;
    EXPECT_EQ(LocalCreate(id, &spec, &record), kNoErr);
    for (size_t i = 0; i < scripts.size(); ++i) {
      const std::string& raw = scripts[i].id;
      std::string scriptId =
          std::string(1, static_cast<char>(raw.size() + 1)) + static_cast<char>(raw.size()) + raw;
      // [17, 3, i + 1] = the id; [17, 5] + id + [1] = the name.
      const std::string listKey = {4 + 2, 1, 17, 1, 3, 1, static_cast<char>(i + 1)};
      LocalPut(id, Bytes(listKey), Bytes(scriptId), nullptr);
      std::string nameKey = std::string{0, 1, 17, 1, 5} + scriptId.substr(1) + std::string{1, 1};
      nameKey[0] = static_cast<char>(nameKey.size() - 1);
      const std::string counted = static_cast<char>(scripts[i].name.size()) + scripts[i].name;
      LocalPut(id, Bytes(nameKey), Bytes(counted), nullptr);
    }
    LocalClose(id);
    LocalFreeId(id);
    if (ownEngine) {
      DisposeVORM();
      DisposeCache();
    }
    // A new file names the version "Pro 3.0" in its header's own small database.
    std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(kVersionOffset, 7), "Pro 3.0");
    bytes.replace(kVersionOffset, 7, version.substr(0, 7));
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::vector<CapturedMessage> messages_;

 private:
  static constexpr size_t kVersionOffset = 542;

  static const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
  }
  static void Capture(void* context, const UserMessage& message) {
    static_cast<AppTest*>(context)->messages_.push_back(
        {message.dialog, message.caption, message.text});
  }
  static void FixedTime(TimeOfDay* time) {
    *time = TimeOfDay{9, 5, 3, 7};
  }
  static uint32_t FastTicks() {
    static uint32_t ticks = 0;
    return ticks += 500;
  }

  std::filesystem::path dir_;
  std::vector<std::string> arguments_;
  std::vector<const char*> argv_;
  std::string text_;
  bool started_ = false;
};
