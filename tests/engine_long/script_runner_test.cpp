// The scripts of vormtool apply, run on a database made for each test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "script_runner.h"

namespace {

// Runs line-based scripts through RunScript on a database that SetUp creates anew in the temp
// folder, then reads keys back to see what each line stored. One test puts the operations together
// and ends with a structure check; the other shows that a malformed line stops the run where it
// stands. The engine must be started in the order of SetUp before an id is taken, and the id is
// released before the engine is shut down.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSInitSupport(nullptr, nullptr);
    ASSERT_TRUE(InitCachePart1());
    ASSERT_TRUE(InitVORM(20));
    ASSERT_TRUE(InitCachePart2());
    const std::string dir = std::filesystem::temp_directory_path().string();
    std::memset(&spec_, 0, sizeof spec_);
    // The test's own name is part of the file name, so tests that run side by side in the same
    // temp folder do not share a database.
    const std::string name = std::string("zuz-script-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".qb5";
    // The name is a counted string: byte 0 holds the length and the characters follow from byte 1,
    // whereas the directory is zero-terminated and ends in a separator.
    spec_.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(spec_.name + 1, name.data(), name.size());
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s%c", dir.c_str(), kPathSeparator);
    LocalGetNewId(&id_);
    ASSERT_EQ(LocalCreate(id_, &spec_, &record_), kNoErr);
  }
  void TearDown() override {
    LocalFreeId(id_);
    (void)OSDelete(&spec_);  // the run's file; absent when never made
    DisposeVORM();
    DisposeCache();
    OSStopSupport();
  }
  // Builds a counted path: a total length, then each component behind its own length byte. The
  // components " ", "\x05" and "NAME" take 2 + 2 + 5 bytes, so path[0] becomes 9; it is filled in
  // last because the total is known only then.
  std::string Get(std::initializer_list<std::string> components) {
    std::string path(1, '\0');
    for (const std::string& c : components) {
      path.push_back(static_cast<char>(c.size()));
      path += c;
    }
    path[0] = static_cast<char>(path.size() - 1);
    uint8_t value[1100];
    int32_t length = 0;
    if (!LocalGet(id_, reinterpret_cast<const uint8_t*>(path.data()), value, &length)) {
      return "<absent>";
    }
    // A directory reads as length 0 with 2 in the first byte, so the byte is looked at even though
    // the length says nothing was returned.
    return length == 0 && value[0] == 2
               ? "<dir>"
               : std::string(reinterpret_cast<char*>(value), static_cast<size_t>(length));
  }

  FileSpec spec_;
  OpenFileRecord record_;
  EngineId id_ = 0;
};

TEST_F(ScriptRunnerTest, EveryOperationRuns) {
  const std::string big(1500, 'b');
  const std::string script =
      "# comment line\r\n"
      "\n"
      "put 2,77 \"hello world\"\n"
      "  put 32,5,\"NAME\" x0102\n"
      "mkdir 32,6\n"
      "put 32,6,1 x\n"
      "bigput 7 \"" +
      big +
      "\"\n"
      "put 9 x01\n"
      "delete 9\n"
      "squeeze\n"
      "compress\n";
  const ScriptOutcome outcome = RunScript(id_, script);
  EXPECT_EQ(outcome.line, 0) << outcome.error;
  // Numbers in a script path are single byte values: 77 is 'M' here, and 32 is the space below.
  EXPECT_EQ(Get({"\x02", "M"}), "hello world");
  EXPECT_EQ(Get({" ", "\x05", "NAME"}), "\x01\x02");
  EXPECT_EQ(Get({" ", "\x06"}), "<dir>");
  EXPECT_EQ(Get({"\x09"}), "<absent>");
  EXPECT_EQ(Get({"\x07"}), "<dir>");
  BigValueRequest request;
  request.kind = kBigGlobalBlock;
  request.id = id_;
  // The same counted form by hand: 2 bytes follow, a component of length 1 holding the byte 7.
  const uint8_t key[] = {2, 1, 7};
  request.keyPath = key;
  request.trySingle = 1;
  ASSERT_TRUE(LocalBigGet(&request));
  ASSERT_EQ(request.length, 1500);
  EXPECT_EQ(std::memcmp(MemLock(request.memory), big.data(), big.size()), 0);
  MemUnlock(request.memory);
  BigBufferFree(&request);
  EXPECT_EQ(CheckDatabaseStructure(id_, nullptr, nullptr, nullptr), 0);
}

TEST_F(ScriptRunnerTest, AMalformedLineStopsTheRunWithItsNumber) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"frobnicate 1", "unknown operation"},
      {"put 1", "put takes PATH VALUE"},
      {"delete", "delete takes PATH"},
      {"squeeze now", "squeeze takes no arguments"},
      {"put 256 x01", "component out of range"},
      {"put 1 \"open", "unterminated quote"},
      {"put 1 x0", "odd hex digits"},
  };
  for (const Case& c : cases) {
    // The bad line is the third because the comment line counts too. The byte x33 is the character
    // '3', which shows that the line before the error took effect.
    const std::string script = "put 3 x33\n# fine\n" + std::string(c.line) + "\nput 4 x44\n";
    const ScriptOutcome outcome = RunScript(id_, script);
    EXPECT_EQ(outcome.line, 3) << c.why;
    EXPECT_TRUE(outcome.malformed) << c.why;
    EXPECT_FALSE(outcome.error.empty()) << c.why;
    EXPECT_EQ(Get({"\x03"}), "3") << c.why;
    EXPECT_EQ(Get({"\x04"}), "<absent>") << c.why;
  }
}

}  // namespace
