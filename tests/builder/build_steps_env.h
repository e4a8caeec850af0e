// The layers a build step needs, started for one test in a scratch folder of its own: the
// engine, a solution description, and an error log in that folder. A database for the test
// is made there with the project's engine and held open for writing.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/driver/build_state.h"
#include "common/file_bytes.h"
#include "common/key_path.h"
#include "common/scratch_folder.h"
#include "common/test_database.h"
#include "engine/vorm.h"
#include "fslayer/char_tables.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "log/error_log.h"
#include "services/program_folder.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

// Gives each test process-wide state of its own: SetUp starts the support layer, the engine, a
// default solution, the build state and the error log in a scratch folder, and TearDown takes them
// down again. A test calls CreateDatabase first, since the put and get helpers all work through
// the one id in db_. Key parts become a path through MakeKeyPath, and values travel as raw bytes
// in strings.
class BuildStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = std::make_unique<ScratchFolder>(std::string("steps-") + info->test_suite_name() +
                                               "-" + info->name());
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty()) << "no scratch folder could be made";
    // The separator at the end lets tests append a bare file name, as in folder_ + "A.qb5", and
    // goes into spec_.directory with the rest.
    folder_ = dir_.string() + kPathSeparator;
    OSInitSupport(nullptr, nullptr);
    ASSERT_TRUE(StartTestEngine(40));
    // The solution is global, so what an earlier test left in it is overwritten before the
    // defaults are set and the file list is allocated.
    Solution() = SolutionDescription{};
    SetSolutionDefaults();
    ASSERT_TRUE(AllocateFileList());
    ResetBuildState();
    // Must come before the log is opened, so that the log lands in the scratch folder, where
    // LogText reads it.
    SetProgramFolderForTesting(folder_.c_str());
    OpenProcessErrorLog();
  }

  void TearDown() override {
    // The database goes first, while the engine that owns its id still runs; the folder goes last,
    // once nothing in it is in use.
    CloseDatabase();
    ErrorLogState& log = ErrorLog();
    (void)StopErrorLog(true, &log.spec, &log.reference);  // the test's log; the build is tested
    SetProgramFolderForTesting(nullptr);
    DisposeSolution();
    StopTestEngine();
    OSStopSupport();
    scratch_.reset();
  }

  // A new database "Test.qb5" in the folder, open for writing through Db().
  void CreateDatabase(const char* name = "Test.qb5") {
    std::memset(&spec_, 0, sizeof spec_);
    OSSetStr(spec_.name, name);
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s", folder_.c_str());
    LocalGetNewId(&db_);
    ASSERT_EQ(LocalCreate(db_, &spec_, &file_), kNoErr);
  }
  // Zero in db_ means no database, so a test may close early and TearDown's second call does
  // nothing.
  void CloseDatabase() {
    if (db_ != 0) {
      LocalFreeId(db_);
      db_ = 0;
    }
  }
  EngineId Db() const { return db_; }

  void Put(const std::vector<KeyPart>& parts, const std::string& raw) {
    const std::string path = MakeKeyPath(parts);
    const int32_t length = static_cast<int32_t>(raw.size());
    LocalPut(db_, KeyBytes(path), raw.data(), &length);
  }
  void PutBig(const std::vector<KeyPart>& parts, const std::string& raw) {
    const std::string path = MakeKeyPath(parts);
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.forceChunks = 1;
    request.memory = MemAlloc(static_cast<uint32_t>(raw.size()));
    std::memcpy(MemLock(request.memory), raw.data(), raw.size());
    MemUnlock(request.memory);
    request.id = db_;
    request.keyPath = KeyBytes(path);
    request.length = static_cast<int32_t>(raw.size());
    LocalBigPut(&request);
    BigBufferFree(&request);
  }
  std::optional<std::string> Get(const std::vector<KeyPart>& parts) const {
    const std::string path = MakeKeyPath(parts);
    uint8_t value[1010];
    int32_t length = 0;
    // An answer of length 0 whose first byte is 2 counts as no value here, while Exists reports
    // true for it.
    if (!LocalGet(db_, KeyBytes(path), value, &length) || (length == 0 && value[0] == 2)) {
      return std::nullopt;
    }
    // Built from the length, so zero bytes inside a value survive.
    return std::string(reinterpret_cast<char*>(value), static_cast<size_t>(length));
  }
  std::optional<std::string> GetBig(const std::vector<KeyPart>& parts) const {
    const std::string path = MakeKeyPath(parts);
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.trySingle = 1;
    request.id = db_;
    request.keyPath = KeyBytes(path);
    std::optional<std::string> result;
    if (LocalBigGet(&request)) {
      // The bytes are copied out while the buffer is locked, because it is freed below whether or
      // not the read succeeded.
      result = std::string(static_cast<const char*>(BigBufferLock(&request)),
                           static_cast<size_t>(request.length));
      MemUnlock(request.memory);
    }
    BigBufferFree(&request);
    return result;
  }
  bool Exists(const std::vector<KeyPart>& parts) const {
    const std::string path = MakeKeyPath(parts);
    uint8_t value[1010];
    int32_t length = 0;
    return LocalGet(db_, KeyBytes(path), value, &length);
  }

  // The log's text so far (the file is read while it stays open).
  std::string LogText() const { return ReadWholeFile(dir_ / "Error Log.txt"); }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa", at
    // 0 and 1.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++n;
    }
    return n;
  }

  std::unique_ptr<ScratchFolder> scratch_;
  std::filesystem::path dir_;
  std::string folder_;
  FileSpec spec_{};
  OpenFileRecord file_;
  EngineId db_ = 0;
};
