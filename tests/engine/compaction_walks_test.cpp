// Compaction's walks beside the cache: the free list read in chunks from the file while
// cached blocks (dirty ones above all) answer for themselves, and the map of separators that
// spares each move its search from the root, kept right while parents move before their
// children.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/cache/block_cache.h"
#include "engine/compaction/compaction_reads.h"
#include "engine/compaction/parent_map.h"
#include "engine/read/node_format.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

class CompactionWalksTest : public EngineTest {
 protected:
  static OpenFileRecord* File(EngineId id) { return LocalGetFilePtr(id); }
  static Bytes Key(int i) {
    char text[24];
    std::snprintf(text, sizeof text, "key%017d", i);
    return Bytes(text, text + 20);
  }
  static void Put(EngineId id, int k) {
    const Bytes value(50, static_cast<uint8_t>(k));
    const int32_t length = static_cast<int32_t>(value.size());
    LocalPut(id, Path({Key(k)}).data(), value.data(), &length);
  }
  static bool Has(EngineId id, int k) {
    uint8_t buffer[1100];
    int32_t length = 0;
    return LocalGet(id, Path({Key(k)}).data(), buffer, &length) && length == 50 &&
           buffer[0] == static_cast<uint8_t>(k);
  }
  // `count` keys put in a shuffled order, so that leaves and index nodes lie all over the
  // file; then every key for which `drop` holds is deleted.
  template <typename Drop>
  static std::vector<int> Fill(EngineId id, int count, Drop drop) {
    std::mt19937 random(11);
    std::vector<int> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      keys[static_cast<size_t>(i)] = i;
    }
    std::shuffle(keys.begin(), keys.end(), random);
    for (int k : keys) {
      Put(id, k);
    }
    for (int k : keys) {
      if (drop(k)) {
        EXPECT_TRUE(LocalDelete(id, Path({Key(k)}).data()));
      }
    }
    return keys;
  }
  static int32_t PrevOnDisk(const Bytes& file, int32_t block) {
    const size_t at = (static_cast<size_t>(block) + 1) * 1024 + 2;
    return static_cast<int32_t>((uint32_t{file[at]} << 24) | (uint32_t{file[at + 1]} << 16) |
                                (uint32_t{file[at + 2]} << 8) | file[at + 3]);
  }
};

// The leaves the merge frees are still dirty in the cache, their free-list links newer than
// the sibling links the file holds; the free list runs over thousands of blocks in no order.
// The compression that follows at once must follow the cached links. Its moves also change
// neighbours that lie in the window of nodes read beside the cache and that the cache writes
// before they move themselves: the window's older copies of those must not be used.
TEST_F(CompactionWalksTest, CompressFollowsCachedLinksOfAFreeListOverTheWholeFile) {
  const EngineId id = Create("free.qb5");
  Fill(id, 40000, [](int k) { return k % 3 != 0; });
  LocalFlushBuffers();
  StructureCheckStats before;
  EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, &before), 0);
  const int32_t merged = LocalSqueeze(id);
  ASSERT_GT(merged, 4 * FreeListReader::kChunkBlocks);
  // The links at the head of the free list are the last leaves freed: cached and dirty, and
  // the file still holds other links for some of them.
  OpenFileRecord* file = File(id);
  const Bytes onDisk = ReadBytes("free.qb5");
  int stale = 0;
  for (int32_t b = GetBlock(file, 1)->prev; b != 0;) {
    const BlockBuffer* cached = FindCachedBlock(file, b);
    if (cached == nullptr || !cached->dirty) {
      break;
    }
    stale += PrevOnDisk(onDisk, b) != cached->prev ? 1 : 0;
    b = cached->prev;
  }
  ASSERT_GT(stale, 0);

  ASSERT_EQ(LocalCompress(id), kNoErr);
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  StructureCheckStats after;
  EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, &after), 0);
  EXPECT_EQ(after.freeBlocks, 0);
  EXPECT_EQ(after.leaves, before.leaves - merged);
  EXPECT_EQ(after.highestBlock, after.leaves + after.indexNodes);
  for (int k = 0; k < 40000; k += 7) {
    EXPECT_EQ(Has(id, k), k % 3 == 0) << k;
  }
  LocalFreeId(id);
}

// In a tree of three index levels filled in random order, index nodes high in the file move
// before leaves below them that they name: the map must follow each parent to its new block,
// else the separator written would land in the parent's old, cut-off copy.
TEST_F(CompactionWalksTest, MovesFollowParentsThatMovedFirst) {
  const EngineId id = Create("parents.qb5");
  Fill(id, 60000, [](int k) { return k % 4 != 1; });
  ASSERT_GE(GetBlock(File(id), 1)->level, 3);
  LocalSqueeze(id);
  LocalFlushBuffers();
  ASSERT_EQ(LocalCompress(id), kNoErr);
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  for (int k = 0; k < 60000; k += 5) {
    EXPECT_EQ(Has(id, k), k % 4 == 1) << k;
  }
  LocalFreeId(id);
}

// The map vouches for a sound tree (every node's separator is where it says: pointing a
// node's separator at its own block changes nothing), and for none when a level names a
// node twice: then every move searches, as before.
TEST_F(CompactionWalksTest, TheMapVouchesOnlyForLevelsThatNameEachNodeOnce) {
  const EngineId id = Create("map.qb5");
  Fill(id, 8000, [](int) { return false; });
  LocalFlushBuffers();
  OpenFileRecord* file = File(id);
  const int32_t highest = GetBlock(file, 1)->next;
  {
    ParentMap map(file, 2, highest);
    for (int32_t x = 3; x <= highest; ++x) {
      ASSERT_EQ(map.Repoint(x, x), ParentMap::kRepointed) << x;
    }
  }
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;

  // The root's second separator made to name the child of its first.
  BlockBuffer* root = GetBlock(file, 1);
  ASSERT_GE(root->level, 1);
  std::vector<int32_t> positions;
  EntryShape shape{};
  for (int32_t p = root->first; p <= root->used; p = shape.end) {
    ASSERT_TRUE(DecodeEntry(root->Data(), root->used, p, &shape));
    if (shape.kind == kKindData) {
      positions.push_back(shape.valuePosition);
    }
  }
  ASSERT_GE(positions.size(), 2u);
  uint8_t* data = root->Data();
  std::copy(data + positions[0] - 1, data + positions[0] + 3, data + positions[1] - 1);
  ParentMap damaged(file, 2, highest);
  for (int32_t x = 3; x <= highest; ++x) {
    ASSERT_EQ(damaged.Repoint(x, x), ParentMap::kUnknown) << x;
  }
  LocalFreeId(id);
}

}  // namespace
