// Damaged files: every kind of structure the engine cannot follow ends the operation
// cleanly, marks the file damaged, tells the failure hook, and never loops.
#include <functional>

#include "engine_test_env.h"

using fixture::Bytes;
using fixture::DatabaseImage;
using fixture::Key;
using fixture::NodeImage;

namespace {

// One way to spoil a sound tree. `apply` edits the image in memory before it is written, and each
// case starts from a new TwoLevelTree, so the damages never add up.
struct Damage {
  const char* what;
  std::function<void(DatabaseImage&)> apply;
};

void SetBlock(DatabaseImage& db, uint32_t n, NodeImage node) {
  db.SetBlock(n, node);
}

// Block n starts at (n + 1) * 1024, so the root, block 1, lies at 2048 and the leaves are blocks 2
// to 4. The last case keeps 5 * 1024 bytes and so loses exactly block 4.
const Damage kDamages[] = {
    {"leaf next outside the file",
     [](DatabaseImage& db) {
       NodeImage n = fixture::TreeLeaf2();
       n.next = 99;
       SetBlock(db, 2, n);
     }},
    {"leaf next back to the first leaf",
     [](DatabaseImage& db) {
       NodeImage n = fixture::TreeLeaf3();
       n.next = 2;
       SetBlock(db, 3, n);
     }},
    {"two leaves naming each other",
     [](DatabaseImage& db) {
       NodeImage three = fixture::TreeLeaf3();
       three.prev = 4;
       SetBlock(db, 3, three);
       NodeImage four = fixture::TreeLeaf4();
       four.next = 3;
       SetBlock(db, 4, four);
     }},
    {"used above 1010",
     [](DatabaseImage& db) {
       NodeImage n = fixture::TreeLeaf3();
       // A block of 1024 bytes less its header of 14 leaves 1010 for data, so 1011 is the first
       // value out of range.
       n.usedOverride = 1011;
       SetBlock(db, 3, n);
     }},
    {"an entry running past used",
     [](DatabaseImage& db) {
       NodeImage n = fixture::TreeLeaf2();
       n.usedOverride = static_cast<int16_t>(n.data.size() - 100);  // inside the long value
       SetBlock(db, 2, n);
     }},
    {"first beyond used",
     [](DatabaseImage& db) {
       NodeImage n = fixture::TreeLeaf4();
       n.first = 900;
       SetBlock(db, 4, n);
     }},
    {"a child outside the file",
     [](DatabaseImage& db) {
       NodeImage root = fixture::TreeRoot();
       // The root's first separator is 00 04 00 00 00 02: an empty key, the value's length, then
       // the child's block number, high byte first. Byte 5 is its low byte, so the child becomes
       // block 119.
       root.data[5] = 0x77;  // [] -> 0x77
       SetBlock(db, 1, root);
     }},
    {"a child that is the root itself",
     [](DatabaseImage& db) {
       NodeImage root = fixture::TreeRoot();
       root.data[5] = 0x01;
       SetBlock(db, 1, root);
     }},
    {"a root two levels above its leaves",
     [](DatabaseImage& db) {
       NodeImage root = fixture::TreeRoot();
       root.level = 2;
       SetBlock(db, 1, root);
     }},
    {"no closer of the top level",
     [](DatabaseImage& db) {
       NodeImage n = fixture::TreeLeaf4();
       n.data.pop_back();
       SetBlock(db, 4, n);
     }},
    {"a separator value of three bytes",
     [](DatabaseImage& db) {
       NodeImage root = fixture::TreeRoot();
       root.data[1] = 3;
       SetBlock(db, 1, root);
     }},
    {"the last leaf cut off the file", [](DatabaseImage& db) { db.bytes().resize(5 * 1024); }},
};

// Walks everything it can reach; the number of calls made.
int WalkAll(EngineId id, int depth) {
  uint8_t key[65];
  uint8_t value[1024];
  int32_t length = 0;
  int calls = 0;
  while (calls < 500 && LocalNext(id, key, value, &length)) {
    ++calls;
    // An empty value with 2 in the buffer's first byte stands for a directory. It gets an id of
    // its own so that `id` keeps its place, and the depth limit bounds the recursion when damage
    // leads a directory back into itself.
    if (length == 0 && value[0] == 2 && depth < 3) {
      EngineId inner = 0;
      LocalGetNewId(&inner);
      LocalSetPtr(id, inner);
      calls += WalkAll(inner, depth + 1);
      LocalFreeId(inner);
    }
  }
  // The count goes on from the forward walk; the higher limit lets the way back be tried even when
  // the forward walk was stopped at 500.
  while (calls < 1000 && LocalPrev(id, key, value, &length)) {
    ++calls;
  }
  return calls;
}

}  // namespace

TEST_F(EngineTest, DamagedStructureEndsOperationsCleanly) {
  const Bytes paths[] = {Path({Key("A"), Key("B"), Key("b")}), Path({Key("r"), {0x03}}),
                         Path({Key("Q"), Key("q3")}), Path({{0x60}})};
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    // The record is shared by the whole process; without this, a failure told in one case would
    // satisfy the check of the next.
    RecordedFailures().clear();
    DatabaseImage db = fixture::TwoLevelTree();
    d.apply(db);
    WriteImage("damaged.qb5", db);
    const EngineId id = Open("damaged.qb5", kOpenReadOnly);
    ASSERT_NE(id, 0);
    uint8_t value[1024];
    int32_t length = 0;
    for (const Bytes& p : paths) {
      (void)LocalGet(id, p.data(), value, &length);  // reads only to bring the damage in
    }
    EngineId pointer = 0;
    LocalGetNewId(&pointer);
    (void)LocalGetPtr(id, Path({Key("A")}).data(), pointer);  // the walk below is what is tested
    WalkAll(pointer, 0);
    // A forward walk caught in a loop would stop only at its limit, so a result below 500 shows
    // that it ended by itself.
    EXPECT_LT(WalkAll(id, 0), 500);
    EXPECT_TRUE(LocalIsDamaged(id));
    EXPECT_TRUE(FailureWasTold(kErrDamaged));
    // Damage is remembered: even a path that reads well now gives false.
    EXPECT_FALSE(LocalGet(id, Path({{0x02}}).data(), value, &length));
    LocalFreeId(pointer);
    LocalFreeId(id);
  }
}

TEST_F(EngineTest, AnUndamagedTreeIsNotReportedDamaged) {
  WriteImage("tree.qb5", fixture::TwoLevelTree());
  const EngineId id = Open("tree.qb5", kOpenReadOnly);
  ASSERT_NE(id, 0);
  // Top level 7 + 6 back; A 3 + 2 back, B in it 4 + 3; Q 3 + 2; r 3 + 2.
  EXPECT_EQ(WalkAll(id, 0), 35);
  EXPECT_FALSE(LocalIsDamaged(id));
  EXPECT_TRUE(RecordedFailures().empty());
}
