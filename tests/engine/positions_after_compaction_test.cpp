// Compaction moves nodes from the end of the file into free blocks and cuts the file; ids
// whose current entry lay in a moved node have lost their position. That is no damage: the
// next step from such an id answers "no entry" and leaves it before the first entry of its
// scope, and a pointer made from it points at the scope's directory.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/id_table.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

class PositionsAfterCompactionTest : public EngineTest {
 protected:
  static Bytes TopKey(int i) {
    char text[24];
    std::snprintf(text, sizeof text, "key%017d", i);
    return Bytes(text, text + 20);
  }
  static Bytes DirKey(int i) {
    char text[16];  // room for any int, so the compiler sees no truncation
    std::snprintf(text, sizeof text, "d%03d", i);
    return Bytes(text, text + 4);
  }
  static void PutValue(EngineId id, const Bytes& path) {
    const Bytes value(60, 7);
    const int32_t length = static_cast<int32_t>(value.size());
    LocalPut(id, path.data(), value.data(), &length);
  }
  static EngineId NewId() {
    EngineId id = 0;
    LocalGetNewId(&id);
    return id;
  }
  // The key of the next (or previous) entry as text, "()" for the empty key, "" for none.
  static std::string Step(EngineId id, bool forward) {
    uint8_t key[65];
    uint8_t value[1024];
    int32_t length = 0;
    const bool found =
        forward ? LocalNext(id, key, value, &length) : LocalPrev(id, key, value, &length);
    if (!found) {
      return "";
    }
    return key[1] == 0 ? "()" : std::string(key + 2, key + 2 + key[1]);
  }
  static uint32_t CurrentBlock(EngineId id) { return IdEntryOf(id)->currentBlock; }
};

TEST_F(PositionsAfterCompactionTest, IdsInMovedNodesStartAgainFromTheirScope) {
  EngineId owner = NewId();
  ASSERT_EQ(LocalCreate(owner, SpecFor("moved.qb5"), NewRecord()), kNoErr);
  OpenFileRecord* file = LocalGetFilePtr(owner);
  // Top-level keys first fill the low blocks; directory D (sorting before them) then takes
  // the blocks after them; deleting the top-level keys frees the low ones, so compaction
  // moves D's leaves down. D holds small directories, each with one entry.
  for (int i = 0; i < 200; ++i) {
    PutValue(owner, Path({TopKey(i)}));
  }
  for (int i = 0; i < 150; ++i) {
    PutValue(owner, Path({{'D'}, DirKey(i), {'e'}}));
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(LocalDelete(owner, Path({TopKey(i)}).data()));
  }

  // The owner and a pointer into D stand on D's last entry.
  const EngineId inD = NewId();
  ASSERT_TRUE(LocalGetPtr(owner, Path({{'D'}}).data(), inD));
  ASSERT_TRUE(LocalGet(inD, Path({DirKey(149)}).data(), nullptr, nullptr));
  ASSERT_TRUE(LocalGet(owner, Path({{'D'}, DirKey(149)}).data(), nullptr, nullptr));
  ASSERT_NE(IdEntryOf(inD)->scopeBlock, CurrentBlock(inD));  // D spans leaves: scope above
  // A pointer into one of D's small directories whose scope lies in the highest leaf.
  const EngineId inSmall = NewId();
  int small = -1;
  uint32_t highest = 0;
  for (int i = 0; i < 150; ++i) {
    ASSERT_TRUE(LocalGetPtr(owner, Path({{'D'}, DirKey(i)}).data(), inSmall));
    const IdEntry* e = IdEntryOf(inSmall);
    if (e->scopeBlock == e->currentBlock && e->scopeBlock > highest) {
      highest = e->scopeBlock;
      small = i;
    }
  }
  ASSERT_GE(small, 0);
  ASSERT_TRUE(LocalGetPtr(owner, Path({{'D'}, DirKey(small)}).data(), inSmall));
  ASSERT_EQ(Step(inSmall, true), "e");
  ASSERT_TRUE(LocalGet(owner, Path({{'D'}, DirKey(149)}).data(), nullptr, nullptr));
  // Copies stand where the two ids stand, so that each operation below meets a lost
  // position of its own.
  const EngineId top[2] = {NewId(), NewId()};
  const EngineId dir[3] = {NewId(), NewId(), NewId()};
  for (EngineId copy : top) {
    LocalCopyPtr(owner, copy);
  }
  for (EngineId copy : dir) {
    LocalCopyPtr(inD, copy);
  }
  const uint32_t ownerBlock = CurrentBlock(owner);
  const uint32_t dirBlock = CurrentBlock(inD);
  const uint32_t smallScope = IdEntryOf(inSmall)->scopeBlock;

  ASSERT_EQ(LocalCompress(owner), kNoErr);
  // The shape the test is about: every current block above was cut away, and so was the
  // small directory's scope; D's scope (in the root) was not.
  ASSERT_GT(ownerBlock, file->blockLimit);
  ASSERT_GT(dirBlock, file->blockLimit);
  ASSERT_GT(smallScope, file->blockLimit);
  ASSERT_LE(IdEntryOf(inD)->scopeBlock, file->blockLimit);

  // LocalSetPtr from a lost position points at the scope's directory.
  const EngineId fromTop = NewId();
  LocalSetPtr(owner, fromTop);
  EXPECT_EQ(Step(fromTop, true), "()");  // the version entry opens the top level
  const EngineId fromDir = NewId();
  LocalSetPtr(dir[0], fromDir);
  EXPECT_EQ(LocalEqPtr(fromDir, inD), 1);
  EXPECT_EQ(Step(fromDir, true), "d000");
  // LocalNext and LocalPrev answer "no entry", then walk from the scope's first entry.
  EXPECT_EQ(Step(owner, true), "");
  EXPECT_EQ(Step(owner, true), "()");
  EXPECT_EQ(Step(owner, true), "D");
  EXPECT_EQ(Step(top[0], false), "");
  EXPECT_EQ(Step(top[0], false), "");  // it stands before the first entry
  EXPECT_EQ(Step(top[0], true), "()");
  EXPECT_EQ(Step(inD, true), "");
  EXPECT_EQ(Step(inD, true), "d000");
  EXPECT_EQ(Step(dir[1], false), "");
  EXPECT_EQ(Step(dir[1], true), "d000");
  // A pointer whose scope was cut away too designates nothing any more; still no damage.
  EXPECT_EQ(Step(inSmall, true), "");
  EXPECT_EQ(Step(inSmall, false), "");
  const EngineId fromSmall = NewId();
  LocalSetPtr(inSmall, fromSmall);
  EXPECT_EQ(LocalGetFilePtr(fromSmall), nullptr);

  // A lost position stays lost when the file grows over its old block numbers again.
  for (int i = 0; i < 200; ++i) {
    PutValue(owner, Path({TopKey(i)}));
  }
  ASSERT_GT(file->blockLimit, dirBlock);
  EXPECT_EQ(Step(top[1], true), "");
  EXPECT_EQ(Step(top[1], true), "()");
  EXPECT_EQ(Step(dir[2], true), "");
  EXPECT_EQ(Step(dir[2], true), "d000");
  EXPECT_EQ(Step(dir[2], true), "d001");

  EXPECT_FALSE(LocalIsDamaged(owner));
  EXPECT_FALSE(FailureWasTold(kErrDamaged));
  EXPECT_EQ(CheckDatabaseStructure(owner, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(LocalGet(owner, Path({{'D'}, DirKey(100)}).data(), nullptr, nullptr));
  for (EngineId id :
       {inD, inSmall, fromTop, fromDir, fromSmall, top[0], top[1], dir[0], dir[1], dir[2]}) {
    LocalFreeId(id);
  }
  LocalFreeId(owner);
}

}  // namespace
