// The walk over a directory's keys that the rewrite, its plan, the reference index, the
// design lock and the verification share: every key once and in order across batches,
// visits that change the entries, a visit that ends the walk, a directory that is not there.
#include "builder/update/directory_walk.h"

#include <vector>

#include "build_steps_env.h"
#include "builder/update/reference_paths.h"

namespace {

class DirectoryWalk : public BuildStepTest {
 protected:
  void SetUp() override {
    BuildStepTest::SetUp();
    CreateDatabase();
    LocalGetNewId(&pointer_);
    ASSERT_NE(pointer_, 0);
  }
  void TearDown() override {
    LocalFreeId(pointer_);
    BuildStepTest::TearDown();
  }
  // Keys 1..count of the directory [40, D], each holding [40, D, K, 1].
  void MakeKeys(int count, int d = 7) {
    for (int k = 1; k <= count; ++k) {
      Put({40, d, k, 1}, "value");
    }
  }
  static void Directory(uint8_t* path, int d = 7) {
    ClearKeyPath(path);
    ASSERT_TRUE(AppendByteComponent(path, 40));
    ASSERT_TRUE(AppendByteComponent(path, static_cast<uint8_t>(d)));
  }
  static int KeyByte(const DirectoryKey& key) {
    EXPECT_EQ(key.path[0], 2);  // one component of one byte
    return key.path[2];
  }
  static std::vector<int> OneTo(int count) {
    std::vector<int> keys;
    for (int k = 1; k <= count; ++k) {
      keys.push_back(k);
    }
    return keys;
  }

  EngineId pointer_ = 0;
};

TEST_F(DirectoryWalk, EveryKeyOnceAndInOrderAcrossBatches) {
  // Around the batch's size: one short batch, exactly one, one and a key, two, two and a key.
  for (const int count : {1, 31, 32, 33, 64, 65}) {
    SCOPED_TRACE(count);
    MakeKeys(count, count);
    KeyPath directory;
    Directory(directory, count);
    std::vector<int> seen;
    EXPECT_TRUE(WalkDirectoryKeys(Db(), directory, pointer_,
                                  [&](const DirectoryKey& key) { seen.push_back(KeyByte(key)); }));
    EXPECT_EQ(seen, OneTo(count));
  }
}

TEST_F(DirectoryWalk, AVisitThatWritesInsideTheEntriesDoesNotDisturbTheWalk) {
  MakeKeys(70);
  KeyPath directory;
  Directory(directory);
  std::vector<int> seen;
  EXPECT_TRUE(WalkDirectoryKeys(Db(), directory, pointer_, [&](const DirectoryKey& key) {
    seen.push_back(KeyByte(key));
    // Moves the walk's own pointer and grows the entry, as the rewrite's visits do.
    KeyPath entry;
    Directory(entry);
    ASSERT_TRUE(AppendKeyPath(entry, key.path));
    ASSERT_TRUE(LocalGetPtr(Db(), entry, pointer_));
    Put({40, 7, KeyByte(key), 2}, std::string(200, 'x'));
  }));
  EXPECT_EQ(seen, OneTo(70));
  EXPECT_TRUE(Exists({40, 7, 70, 2}));
}

TEST_F(DirectoryWalk, AVisitGivingFalseEndsTheWalkAfterTheNextBatchIsRead) {
  MakeKeys(65);
  KeyPath directory;
  Directory(directory);
  std::vector<int> seen;
  EXPECT_TRUE(WalkDirectoryKeys(Db(), directory, pointer_, [&](const DirectoryKey& key) {
    seen.push_back(KeyByte(key));
    return KeyByte(key) < 5;
  }));
  EXPECT_EQ(seen, OneTo(5));
  // The walk that ends in a full batch still reads the next one, as the walks always did:
  // the pointer stands after key 64, so the engine saw the same reads as a walk that ends
  // later in that batch.
  uint8_t next[65] = {};
  uint8_t value[1010];
  int32_t length = 0;
  ASSERT_TRUE(LocalNext(pointer_, next, value, &length));
  EXPECT_EQ(next[0], 2);
  EXPECT_EQ(next[2], 65);
}

TEST_F(DirectoryWalk, ADirectoryThatIsNotThereIsReportedAndVisitsNothing) {
  KeyPath directory;
  Directory(directory);
  int visits = 0;
  EXPECT_FALSE(
      WalkDirectoryKeys(Db(), directory, pointer_, [&](const DirectoryKey&) { ++visits; }));
  EXPECT_FALSE(WalkReferences(Db(), pointer_, [&](const DirectoryKey&) { ++visits; }));
  EXPECT_EQ(visits, 0);
}

TEST_F(DirectoryWalk, TheReferencesAreTheKeysOfThirtyTwoFive) {
  for (int r = 1; r <= 3; ++r) {
    Put({32, 5, r, 1}, "d");
  }
  Put({32, 6, 9, 1}, "not a reference");
  std::vector<int> seen;
  EXPECT_TRUE(WalkReferences(Db(), pointer_,
                             [&](const DirectoryKey& key) { seen.push_back(KeyByte(key)); }));
  EXPECT_EQ(seen, OneTo(3));
}

}  // namespace
