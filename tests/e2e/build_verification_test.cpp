// The verification phase: damage inside an input's leaves that the copy and update carry
// through unnoticed fails the build at the last step, and each of its other checks (options
// record, references, runtime files) catches an output that was changed after the build.
#include <fstream>

#include "build_test_env.h"
#include "builder/runtime/runtime_stamp_gather.h"
#include "builder/update/big_value_io.h"
#include "builder/verify_phase.h"
#include "database_reader.h"
#include "fslayer/result_codes.h"

namespace {

class BuildVerification : public BuildTest {
 protected:
  // The block numbers of the leaves of a database file, read from the block headers.
  static std::vector<int64_t> LeafBlocks(const std::string& bytes) {
    std::vector<int64_t> leaves;
    for (int64_t block = 3; (block + 2) * 1024 <= static_cast<int64_t>(bytes.size()); ++block) {
      const auto* header = reinterpret_cast<const uint8_t*>(bytes.data()) + (block + 1) * 1024;
      if (header[0] == 0 && header[1] == 0) {
        leaves.push_back(block);
      }
    }
    return leaves;
  }

  static void PutBigEndian16(std::string* bytes, int64_t at, int value) {
    (*bytes)[static_cast<size_t>(at)] = static_cast<char>((value >> 8) & 0xFF);
    (*bytes)[static_cast<size_t>(at) + 1] = static_cast<char>(value & 0xFF);
  }

  std::string FailureText() const { return messages_.empty() ? "" : messages_.back().text; }
};

// A change to the header of a leaf in the middle of the user's Stock.qb5.
struct LeafDamage {
  const char* label;
  int headerOffset;  // 0 level, 10 first, 12 used; -1: the whole block zeroed
  int value;
};

class DamagedLeaf : public BuildVerification, public ::testing::WithParamInterface<LeafDamage> {};

TEST_P(DamagedLeaf, FailsTheBuildAtVerification) {
  const fs::path stock = DataPath("Stock.qb5");
  std::string bytes = ReadWholeFile(stock);
  const std::vector<int64_t> leaves = LeafBlocks(bytes);
  ASSERT_GE(leaves.size(), 3u);
  // The third leaf of the sample's Stock holds bulk records that neither the update's
  // lookups nor its compaction read: damage there reaches the end of the build unseen.
  const int64_t at = (leaves[2] + 1) * 1024;
  if (GetParam().headerOffset < 0) {
    std::fill(bytes.begin() + at, bytes.begin() + at + 1024, '\0');
  } else {
    PutBigEndian16(&bytes, at + GetParam().headerOffset, GetParam().value);
  }
  std::ofstream(stock, std::ios::binary | std::ios::trunc) << bytes;
  RememberUserFiles();

  EXPECT_EQ(RunBuild(""), kFinishFailed);
  EXPECT_NE(FailureText().find("(Phase 23, error 10001"), std::string::npos) << FailureText();
  EXPECT_TRUE(FolderNames(Dir() / "out").empty());
  ExpectUserFilesUnchanged();
  Stop();
  const std::string log = ErrorLogText();
  EXPECT_NE(log.find("MSG 0000 Possible error found when processing file Stock.qb5"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERR 0012 Verification found the database damaged: "), std::string::npos)
      << log;
}

const LeafDamage kLeafDamage[] = {
    {"UsedZero", 12, 0},           {"UsedPastTheBlock", 12, 2000}, {"UsedNegative", 12, -5},
    {"FirstBeyondUsed", 10, 1000}, {"MarkedAsIndexNode", 0, 1},    {"Zeroed", -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedLeaf, ::testing::ValuesIn(kLeafDamage),
                         [](const ::testing::TestParamInfo<LeafDamage>& p) {
                           return std::string(p.param.label);
                         });

// After a sound build, each output passes; an output changed afterwards does not.
class VerifiedOutputs : public BuildVerification {
 protected:
  void Build(const std::string& lines) {
    ASSERT_EQ(RunBuild(lines), kFinishBuilt) << FailureText();
    for (int32_t index = 0; index < Solution().fileCount; ++index) {
      ASSERT_EQ(VerifyOutputDatabase(index), kNoErr) << index;
    }
  }

  // Opens an output of the folder for writing through the engine; `change` gets its id.
  template <typename Change>
  void ChangeOutput(const std::string& file, Change change) {
    FileSpec spec = {};
    spec.name[0] = static_cast<uint8_t>(file.size());
    std::memcpy(spec.name + 1, file.data(), file.size());
    std::snprintf(spec.directory, sizeof spec.directory, "%s", BuiltSolutionFolder());
    EngineId id = 0;
    LocalGetNewId(&id);
    OpenFileRecord record;
    ASSERT_EQ(LocalOpen(id, &spec, &record, kOpenReadWrite), kNoErr) << file;
    change(id);
    LocalFreeId(id);
  }

  // Stores `value` (counted) under `path` of an output.
  void Store(const std::string& file, const std::string& path, const std::string& value) {
    const std::string counted = std::string(1, static_cast<char>(value.size())) + value;
    ChangeOutput(file, [&](EngineId id) { LocalPut(id, KeyBytes(path), counted.data(), nullptr); });
  }
};

// Stock (index 1) of a kiosk build, its record replaced by one that differs from the one
// the build stored in a single respect.
TEST_F(VerifiedOutputs, AnOptionsRecordUnlikeTheOneChosenIsAFinding) {
  Build("Kiosk Mode=1\r\n");
  const std::string stored(reinterpret_cast<const char*>(Solution().optionsRecord) + 1, 89);
  struct Change {
    const char* label;
    int offset;  // in the record, its count byte at 0
    char value;
  };
  const Change changes[] = {
      {"the primary flag set", 41, 1},
      {"a key byte changed", 3, 0x11},
      {"the kiosk flag cleared", 39, 0},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.label);
    std::string record = stored;
    record[static_cast<size_t>(change.offset - 1)] = change.value;
    Store("Stock.qb5", MakeKeyPath({2, 77}), record);
    EXPECT_EQ(VerifyOutputDatabase(1), kErrVerifyOptions);
  }
  ChangeOutput("Stock.qb5", [](EngineId id) {
    EXPECT_TRUE(LocalDelete(id, KeyBytes(MakeKeyPath({2, 77}))));
  });
  EXPECT_EQ(VerifyOutputDatabase(1), kErrVerifyOptions);
}

TEST_F(VerifiedOutputs, ARecordWhereTheBuildStoresNoneIsAFinding) {
  Build("");
  Store("Sales.qb5", MakeKeyPath({2, 77}), std::string(89, '\0'));
  EXPECT_EQ(VerifyOutputDatabase(0), kErrVerifyOptions);
}

TEST_F(VerifiedOutputs, AReferenceLeftWithTheOldNameIsAFinding) {
  renamedStock_ = "Inventory";
  Build("");
  // Sales refers to Stock; after the build its reference must read the new name.
  const fs::path sales = SolutionFolder() / "Sales.qb5";
  std::string referenceKey;
  {
    DatabaseReader reader(sales);
    ASSERT_TRUE(reader.Opened());
    for (const ReferenceRecord& r : reader.References()) {
      const auto name = r.values.find("NAME");
      if (name != r.values.end() && name->second.find("Inventory") != std::string::npos) {
        referenceKey = r.key;
      }
    }
  }
  ASSERT_FALSE(referenceKey.empty());
  // The name part is a big value: written back the way the update writes it.
  ChangeOutput("Sales.qb5", [&](EngineId db) {
    EngineId ref = 0;
    LocalGetNewId(&ref);
    ASSERT_TRUE(LocalGetPtr(db, KeyBytes(MakeKeyPath({32, 5, referenceKey})), ref));
    BigValueRequest request;
    SetUpReferenceRequest(&request);
    const uint8_t oldName[] = {5, 'S', 't', 'o', 'c', 'k'};
    EXPECT_TRUE(StoreReferenceValue(&request, ref, KeyBytes(MakeKeyPath({"NAME"})), oldName,
                                    sizeof oldName));
    BigBufferFree(&request);
    LocalFreeId(ref);
  });
  EXPECT_EQ(VerifyOutputDatabase(0), kErrVerifyReference);
}

TEST_F(VerifiedOutputs, ACutOrChangedRuntimeFileIsAFinding) {
  Build("Binding Key=908172\r\nSolution Name=Sales Solution\r\nExtension=USR\r\n");
  RuntimeStampValues values;
  GatherRuntimeStampValues(&values);
  ASSERT_EQ(VerifyRuntimeFiles(&values), kNoErr);
  const fs::path executable = SolutionFolder() / "Sales Solution.EXE";
  ASSERT_TRUE(fs::exists(executable));
  const std::string bytes = ReadWholeFile(executable);
  ASSERT_GT(bytes.size(), 100u);
  std::ofstream(executable, std::ios::binary | std::ios::trunc) << bytes.substr(0, 100);
  EXPECT_EQ(VerifyRuntimeFiles(&values), kErrVerifyRuntime);
  std::string changed = bytes;
  changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
  std::ofstream(executable, std::ios::binary | std::ios::trunc) << changed;
  EXPECT_EQ(VerifyRuntimeFiles(&values), kErrVerifyRuntime);
}

}  // namespace

namespace {

// A cancel that comes after the last check of the last phase (here: once the update has
// given the last file its final name) still cancels the build: nothing said "created" yet.
fs::path finishedFile;
bool CancelOnceUpdated() {
  return Build().phase == 3 && fs::exists(finishedFile);
}

TEST_F(BuildVerification, ACancelAfterTheLastPhaseStillCancels) {
  finishedFile = SolutionFolder() / "Sales.qb5";
  SetCancelSource(CancelOnceUpdated);
  EXPECT_EQ(RunBuild(""), kFinishFailed);
  EXPECT_EQ(BuildCancelStatus(), kErrCancelled);
  EXPECT_TRUE(messages_.empty()) << FailureText();
  EXPECT_TRUE(FolderNames(Dir() / "out").empty());
}

}  // namespace
