// A started engine for each test (cache, 200 ids, sized cache), a scratch folder of the
// test's own (common/scratch_folder.h), file specs for names in it, and a failure hook that
// records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/scratch_folder.h"
#include "common/test_database.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "fslayer/counted_string.h"
#include "node_fixture.h"

inline std::vector<int16_t>& RecordedFailures() {
  static std::vector<int16_t> codes;
  return codes;
}
inline void RecordFailure(OpenFileRecord*, int16_t code) {
  RecordedFailures().push_back(code);
}
inline bool FailureWasTold(int16_t code) {
  for (int16_t c : RecordedFailures()) {
    if (c == code) {
      return true;
    }
  }
  return false;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSInitSupport(nullptr, nullptr);
    ASSERT_TRUE(StartTestEngine(200));
    SetFailureHook(RecordFailure);
    RecordedFailures().clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::make_unique<ScratchFolder>(std::string("engine-") + info->test_suite_name() +
                                              "-" + info->name());
    dir_ = folder_->path();
    ASSERT_FALSE(dir_.empty()) << "no scratch folder could be made";
  }
  void TearDown() override {
    StopTestEngine();
    SetFailureHook(nullptr);
    OSStopSupport();
    folder_.reset();
  }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // A spec that lives as long as the test.
  FileSpec* SpecFor(const std::string& name) {
    FileSpec& spec = specs_.emplace_back();
    std::memset(&spec, 0, sizeof spec);
    OSSetStr(spec.name, name.c_str());
    std::string directory = dir_.string();
    directory += kPathSeparator;
    std::snprintf(spec.directory, sizeof spec.directory, "%s", directory.c_str());
    return &spec;
  }
  OpenFileRecord* NewRecord() { return &records_.emplace_back(); }

  void WriteImage(const std::string& name, const fixture::DatabaseImage& db) {
    ASSERT_TRUE(db.WriteFile(PathOf(name)));
  }
  void WriteBytes(const std::string& name, const fixture::Bytes& bytes) {
    ASSERT_TRUE(fixture::DatabaseImage::WriteBytes(PathOf(name), bytes));
  }
  fixture::Bytes ReadBytes(const std::string& name) const {
    const std::string bytes = ReadWholeFile(PathOf(name));
    return fixture::Bytes(bytes.begin(), bytes.end());
  }

  // A put of `value` under the key path `path`, and a get of what lies there (false when
  // nothing does).
  static void PutRaw(EngineId id, const fixture::Bytes& path, const fixture::Bytes& value) {
    const int32_t length = static_cast<int32_t>(value.size());
    LocalPut(id, path.data(), value.data(), &length);
  }
  static bool Get(EngineId id, const fixture::Bytes& path, fixture::Bytes* value) {
    uint8_t buffer[1100];
    int32_t length = 0;
    if (!LocalGet(id, path.data(), buffer, &length)) {
      return false;
    }
    value->assign(buffer, buffer + length);
    return true;
  }

  // Creates a database through a new id and gives the id.
  EngineId Create(const std::string& name) {
    EngineId id = 0;
    LocalGetNewId(&id);
    EXPECT_EQ(LocalCreate(id, SpecFor(name), NewRecord()), kNoErr);
    return id;
  }

  // Opens a file through a new id; the id (0 when the open failed) and the code.
  EngineId Open(const std::string& name, uint8_t mode, OSErr* err = nullptr) {
    EngineId id = 0;
    LocalGetNewId(&id);
    const OSErr e = LocalOpen(id, SpecFor(name), NewRecord(), mode);
    if (err != nullptr) {
      *err = e;
    }
    if (e != kNoErr) {
      LocalFreeId(id);
      return 0;
    }
    return id;
  }

 private:
  std::unique_ptr<ScratchFolder> folder_;
  std::filesystem::path dir_;
  std::deque<FileSpec> specs_;
  std::deque<OpenFileRecord> records_;
};

// The structural check's findings, one a line, in `text` (replaced) when it is given; the
// number of findings.
[[nodiscard]] inline int32_t Findings(EngineId id, std::string* text = nullptr) {
  std::string all;
  const int32_t count = CheckDatabaseStructure(
      id, [](void* c, const char* t) { *static_cast<std::string*>(c) += std::string(t) + "\n"; },
      &all, nullptr);
  if (text != nullptr) {
    *text = all;
  }
  return count;
}

// Puts `length` bytes as a big value under `keyPath`: in chunks even when they are few, the
// size set to exactly their length.
inline void BigPutInChunks(EngineId id, const uint8_t* keyPath, const void* bytes, size_t length) {
  BigValueRequest request;
  request.kind = kBigGlobalBlock;
  request.id = id;
  request.keyPath = keyPath;
  request.forceChunks = 1;
  request.trySingle = 1;
  request.exactSize = 1;
  request.length = static_cast<int32_t>(length);
  request.memory = MemAlloc(static_cast<uint32_t>(length));
  std::memcpy(MemLock(request.memory), bytes, length);
  MemUnlock(request.memory);
  LocalBigPut(&request);
  MemFree(request.memory);
}

// Key paths from components: Path({{0x02}, {0x08}}) is 04 01 02 01 08.
inline fixture::Bytes Path(std::initializer_list<fixture::Bytes> components) {
  fixture::Bytes p{0};
  for (const fixture::Bytes& c : components) {
    p.push_back(static_cast<uint8_t>(c.size()));
    p.insert(p.end(), c.begin(), c.end());
  }
  p[0] = static_cast<uint8_t>(p.size() - 1);
  return p;
}

// The same from text components: KeyPath({"k", std::string(1, '\0')}) is 04 01 6B 01 00.
inline fixture::Bytes KeyPath(const std::vector<std::string>& components) {
  fixture::Bytes p{0};
  for (const std::string& c : components) {
    p.push_back(static_cast<uint8_t>(c.size()));
    p.insert(p.end(), c.begin(), c.end());
  }
  p[0] = static_cast<uint8_t>(p.size() - 1);
  return p;
}

// A counted string as bytes (without its length byte).
inline fixture::Bytes Chars(const uint8_t* counted) {
  return fixture::Bytes(counted + 1, counted + 1 + counted[0]);
}
