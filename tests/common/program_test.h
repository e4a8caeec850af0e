// A program started for one test, kept to itself: a scratch folder of the test's own holds
// the tool's folder ("tool", with its log and options file) and the settings, and every
// message is captured instead of shown. Start() starts the layers as the shell does, with
// the given paths on the command line; the fixtures of the tests build on this one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "fslayer/file_specs.h"
#include "services/program_folder.h"
#include "services/shell_state.h"
#include "services/user_message.h"
#include "shell/startup.h"

struct CapturedMessage {
  int32_t dialog;
  std::string caption;
  std::string text;
};

// A command line of these paths as the platform hands it over: natively as argv, in the
// Windows build as one text with the paths separated by blanks.
class TestCommandLine {
 public:
  explicit TestCommandLine(std::vector<std::string> paths) : paths_(std::move(paths)) {
    for (const std::string& p : paths_) {
      argv_.push_back(p.c_str());
      text_ += (text_.empty() ? "" : " ") + p;
    }
#ifdef _WIN32
    commandLine_.text = text_.c_str();
#else
    commandLine_.argumentCount = static_cast<int32_t>(argv_.size());
    commandLine_.arguments = argv_.data();
#endif
  }
  TestCommandLine(const TestCommandLine&) = delete;
  TestCommandLine& operator=(const TestCommandLine&) = delete;

  const CommandLine& get() const {
    return commandLine_;
  }

 private:
  std::vector<std::string> paths_;
  std::vector<const char*> argv_;
  std::string text_;
  CommandLine commandLine_;
};

class ProgramTest : public ::testing::Test {
 protected:
  // `label` begins the scratch folder's name, the test's own name follows.
  explicit ProgramTest(std::string label) : label_(std::move(label)) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::make_unique<ScratchFolder>(label_ + "-" + info->test_suite_name() + "-" +
                                              info->name());
    ASSERT_FALSE(Dir().empty()) << "no scratch folder could be made";
    std::filesystem::create_directories(Dir() / "tool");
    SetProgramFolderForTesting(ToolFolder().c_str());
#ifndef _WIN32
    setenv("XDG_CONFIG_HOME", (Dir() / "config").string().c_str(), 1);
#endif
    SetUserMessageSink(Capture, this);
  }

  void TearDown() override {
    Stop();
    SetUserMessageSink(nullptr, nullptr);
    SetProgramFolderForTesting(nullptr);
    folder_.reset();
  }

  // Starts the program with these paths on its command line; the command line lives until
  // the next start, as the platform's lives as long as the process.
  bool Start(const std::vector<std::string>& paths = {}) {
    commandLine_ = std::make_unique<TestCommandLine>(paths);
    started_ = InitApplication(nullptr, commandLine_->get());
    return started_;
  }

  void Stop() {
    if (started_) {
      DisposeApplication();
      started_ = false;
    }
  }

  bool Started() const {
    return started_;
  }

  std::filesystem::path Dir() const {
    return folder_ ? folder_->path() : std::filesystem::path();
  }
  std::string ToolFolder() const {
    return (Dir() / "tool").string() + kPathSeparator;
  }
  std::string DataPath(const std::string& name) const {
    return (Dir() / "data" / name).string();
  }

  std::vector<CapturedMessage> messages_;

 private:
  static void Capture(void* context, const UserMessage& message) {
    static_cast<ProgramTest*>(context)->messages_.push_back(
        {message.dialog, message.caption, message.text});
  }

  std::string label_;
  std::unique_ptr<ScratchFolder> folder_;
  std::unique_ptr<TestCommandLine> commandLine_;
  bool started_ = false;
};
