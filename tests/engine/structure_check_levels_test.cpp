// The structural check on a tree of several hundred leaves under two index levels, more
// nodes per level than the cache holds: each level is checked while its sibling chain is
// read, and where something is wrong deep inside a level that check is undone and the level
// read again. The findings, their order and the figures must be those of a check that reads
// every level twice, whatever the level and wherever in it the damage lies.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "fslayer/fault_plan.h"

namespace {

using fixture::DatabaseImage;

// 20000 entries of 18 bytes, 55 to a leaf: leaves 2 .. 365 in order, four index nodes
// 366 .. 369 above them, the root (block 1) above those.
DatabaseImage ManyLeaves() {
  return fixture::BulkDatabase(20000, 12, 1000);
}

class StructureCheckLevelsTest : public EngineTest {
 protected:
  struct Report {
    std::vector<std::string> findings;
    int32_t count = -1;
    StructureCheckStats stats;
    uint32_t reads = 0;  // the platform reads the check made
  };
  Report Check(const DatabaseImage& db, uint8_t mode = kOpenReadOnly) {
    WriteImage("levels.qb5", db);
    Report r;
    const EngineId id = Open("levels.qb5", mode);
    EXPECT_NE(id, 0);
    if (id == 0) {
      return r;
    }
    auto take = [](void* c, const char* t) { static_cast<Report*>(c)->findings.push_back(t); };
    SetFaultPlan(FaultPlan{FaultKind::kRead, 0});  // counts only
    r.count = CheckDatabaseStructure(id, take, &r, &r.stats);
    r.reads = FaultCalls(FaultKind::kRead);
    ClearFaultPlan();
    LocalFreeId(id);
    return r;
  }
};

TEST_F(StructureCheckLevelsTest, FindingsDeepInsideALevelComeAsFromAWholeSecondReading) {
  struct Case {
    const char* what;
    std::function<void(DatabaseImage&)> damage;
    std::vector<std::string> first;  // the first findings, in order
    int32_t count;
    int32_t leaves;
    int64_t leafEntries;
  };
  const Case cases[] = {
      {"sound", [](DatabaseImage&) {}, {}, 0, 364, 20001},
      {"the keys of the first two entries of leaf 300 swapped",
       [](DatabaseImage& db) {
         for (size_t k = 0; k < 4; ++k) {
           std::swap(db.BlockByte(300, 15 + k), db.BlockByte(300, 33 + k));
         }
       },
       {"block 300: key order broken at position 19"},
       1,
       364,
       20001},
      // The chain and the separators disagree: the level is read again in the separators'
      // order, and the leaf the chain skips is still checked.
      {"leaf 300's next skips leaf 301",
       [](DatabaseImage& db) { fixture::PutBE(&db.BlockByte(300, 6), 302, 4); },
       {"block 300: next 302, its right sibling is 301"},
       1,
       364,
       20001},
      // The check of the index level stops at its last node: no leaf is reached, and the
      // blocks the undone check had taken for the tree are reported as neither.
      {"the last index node's first separator names a block past the highest",
       [](DatabaseImage& db) { fixture::PutBE(&db.BlockByte(369, 20), 400, 4); },
       {"block 369: separator at 1 names block 400",
        "block 2: neither in the tree nor on the free list",
        "block 3: neither in the tree nor on the free list"},
       200,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseImage db = ManyLeaves();
    c.damage(db);
    const Report r = Check(db);
    EXPECT_EQ(r.count, c.count);
    ASSERT_GE(r.findings.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(r.findings.begin(), r.findings.begin() + c.first.size()),
              c.first);
    EXPECT_EQ(r.stats.leaves, c.leaves);
    EXPECT_EQ(r.stats.leafEntries, c.leafEntries);
    EXPECT_EQ(r.stats.highestBlock, 369);
  }
}

// The walk of a level checks its nodes as it reads them, so that a sound file is read once
// per level; damage in the last leaf undoes that check only at the end of the leaf level,
// whose 364 leaves are then read a second time. Opened for writing, where the check reads
// block by block rather than ahead, the sound file's check makes about one read per block.
TEST_F(StructureCheckLevelsTest, ASoundFileIsReadOncePerLevel) {
  const Report sound = Check(ManyLeaves(), kOpenReadWrite);
  DatabaseImage damaged = ManyLeaves();
  for (size_t k = 0; k < 4; ++k) {
    std::swap(damaged.BlockByte(365, 15 + k), damaged.BlockByte(365, 33 + k));
  }
  const Report again = Check(damaged, kOpenReadWrite);
  ASSERT_EQ(sound.count, 0);
  ASSERT_EQ(again.count, 1);
  EXPECT_LT(sound.reads, 369u + 20u);
  EXPECT_GT(again.reads, 369u + 300u);
}

}  // namespace
