// The workloads of the differential run. A script that stopped early or a solution that
// lacked its references would still compare identical on both sides and prove nothing, so
// these check that every script runs to its end on a sound database and that the generated
// solutions are made as described.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "engine_scripts.h"
#include "sample/generated_solution.h"
#include "script_runner.h"

namespace fs = std::filesystem;

namespace {

// Holds one open database at a time: the id, spec and record are shared by Open, Create, Exists
// and Close, so a test closes one file before it names the next.
class WorkloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSInitSupport(nullptr, nullptr);
    // The engine starts in this order, with InitVORM between the two cache parts. TearDown
    // disposes of it before the scratch folder is released.
    ASSERT_TRUE(InitCachePart1());
    ASSERT_TRUE(InitVORM(20));
    ASSERT_TRUE(InitCachePart2());
    // A folder of this run's own: two checkouts testing at once must not share one.
    scratch_ = std::make_unique<ScratchFolder>(
        std::string("workload-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    DisposeVORM();
    DisposeCache();
    OSStopSupport();
    scratch_.reset();
  }

  // Opens or creates `path` with a new id; the spec and record live in the fixture until
  // Close.
  bool Open(const fs::path& path, uint8_t mode) {
    NameFile(path);
    // An id of 0 means that none was given out, and the open is then not attempted.
    return id_ != 0 && LocalOpen(id_, &spec_, &record_, mode) == kNoErr;
  }
  bool Create(const fs::path& path) {
    NameFile(path);
    return id_ != 0 && LocalCreate(id_, &spec_, &record_) == kNoErr;
  }
  void Close() {
    LocalFreeId(id_);
    id_ = 0;
  }
  bool Exists(const std::vector<uint8_t>& path) {
    // LocalGet is passed no buffer size, so this has to be large enough for the longest value it
    // may return. The value itself is dropped; only whether the path was found counts.
    uint8_t value[1100];
    int32_t length = 0;
    return LocalGet(id_, path.data(), value, &length);
  }

  // The spec keeps the name as a counted string, length byte first, and the directory as a
  // zero-terminated string ending in a separator.
  void NameFile(const fs::path& path) {
    std::memset(&spec_, 0, sizeof spec_);
    const std::string name = path.filename().string();
    spec_.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(spec_.name + 1, name.data(), name.size());
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s%c",
                  path.parent_path().string().c_str(), kPathSeparator);
    LocalGetNewId(&id_);
  }

  std::unique_ptr<ScratchFolder> scratch_;
  fs::path dir_;
  FileSpec spec_;
  OpenFileRecord record_;
  EngineId id_ = 0;
};

// The first byte counts the 9 that follow; then each subscript has its own length byte: 1 for 32,
// 1 for 5, and 4 for the serial, stored high byte first.
std::vector<uint8_t> ReferencePath(uint8_t serial) {
  return {9, 1, 32, 1, 5, 4, 0, 0, 0, serial};  // [32, 5, serial]
}

// Binary mode keeps line-end conversion from altering the bytes that are compared.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WorkloadTest, EveryScriptRunsToItsEndOnASoundDatabase) {
  const struct {
    const char* kind;
    int operations;
  } kCases[] = {{"ordered", 3000},
                {"descending", 3000},
                {"random", 3000},
                {"delete-half", 4000},
                {"tree", 1200}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    std::string script;
    ASSERT_TRUE(MakeEngineScript(c.kind, 11, c.operations, &script));
    ASSERT_TRUE(Create(dir_ / (std::string(c.kind) + ".qb5")));
    // A line of 0 means the script did not stop at any line; otherwise the error text is shown.
    const ScriptOutcome outcome = RunScript(id_, script);
    EXPECT_EQ(outcome.line, 0) << outcome.error;
    // Has to come before Close, since the check works through the open id.
    EXPECT_EQ(CheckDatabaseStructure(id_, nullptr, nullptr, nullptr), 0);
    Close();

    std::string again;
    ASSERT_TRUE(MakeEngineScript(c.kind, 11, c.operations, &again));
    EXPECT_EQ(again, script) << "a seed must name one script";
    // Only the seed differs from the first call, 12 instead of 11, so a generator that ignored its
    // seed would fail here.
    ASSERT_TRUE(MakeEngineScript(c.kind, 12, c.operations, &again));
    EXPECT_NE(again, script) << "another seed, the same script";
  }
  std::string script;
  EXPECT_FALSE(MakeEngineScript("sideways", 1, 10, &script));
}

TEST_F(WorkloadTest, ACopiedSolutionIsOneDatabaseUnderEveryName) {
  std::vector<std::string> names;
  ASSERT_EQ(MakeCopiedSolution(dir_.string(), 5, 40, &names), "");
  EXPECT_EQ(names, (std::vector<std::string>{"Sales.qb5", "Stock.qb5", "Customers.qb5",
                                             "Extra01.qb5", "Extra02.qb5"}));
  const std::string first = Contents(dir_ / names[0]);
  // Guards the comparison below: equal files would prove little if they were almost empty.
  EXPECT_GT(first.size(), 2048u);
  for (const std::string& name : names) {
    EXPECT_EQ(Contents(dir_ / name), first) << name;
  }
}

// Among 14 files, those at index 4 and 9 carry the fifth, damaged reference; references 1 to 4 are
// in every file.
TEST_F(WorkloadTest, LinkedFilesReferToOneAnotherAndEveryFifthHoldsADamagedReference) {
  std::vector<std::string> names;
  ASSERT_EQ(MakeLinkedSolution(dir_.string(), 14, 40, &names), "");
  ASSERT_EQ(names.size(), 14u);
  EXPECT_EQ(names[0], "Part00.qb5");
  EXPECT_EQ(names[3], "Part 03.qb5");
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(Open(dir_ / names[i], kOpenReadOnly));
    // Expected to be 0 for files 4 and 9 too: the damaged reference is stored data and leaves the
    // database structure sound.
    EXPECT_EQ(CheckDatabaseStructure(id_, nullptr, nullptr, nullptr), 0);
    for (uint8_t serial = 1; serial <= 4; ++serial) {
      EXPECT_TRUE(Exists(ReferencePath(serial))) << "reference " << int{serial};
    }
    EXPECT_EQ(Exists(ReferencePath(5)), i % 5 == 4);
    // The same path encoding as in ReferencePath: 4 bytes follow, giving [17, 3].
    EXPECT_EQ(Exists({4, 1, 17, 1, 3}), i == 0) << "only the primary file has scripts";
    Close();
  }
}

}  // namespace
