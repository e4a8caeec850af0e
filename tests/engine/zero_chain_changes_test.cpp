// Changes to files laid out by the product's separator rules around a chain of directories
// 00 (the format tree writer's long chain: outer/k/00/.../00/D). The level-1 node that begins
// with k's opener stands in level 2 under outer/k/00.../D/00, by the further rule: inside
// the directory D of level 2, although the node begins outside D. Making D anew, deleting
// it, or deleting an entry first and compacting after, must keep every node named by a
// separator and the file compactable, and leave the entries outside D as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "format_trees/chain_trees.h"

namespace {

enum class Change { kMakeDirectory, kDeleteDirectory, kDeleteEntryMakeDirectoryCompact };

struct ChainChange {
  const char* name;
  int32_t depth;
  Change change;
};

const ChainChange kChanges[] = {
    {"mkdir over a chain of 8", 8, Change::kMakeDirectory},
    {"mkdir over a chain of 2", 2, Change::kMakeDirectory},
    {"mkdir over a chain of 1", 1, Change::kMakeDirectory},
    {"delete over a chain of 8", 8, Change::kDeleteDirectory},
    {"delete an entry, mkdir, compact, over a chain of 8", 8,
     Change::kDeleteEntryMakeDirectoryCompact},
};

class ZeroChainChangesTest : public EngineTest {};

TEST_F(ZeroChainChangesTest, EveryNodeKeepsItsSeparator) {
  for (const ChainChange& c : kChanges) {
    SCOPED_TRACE(c.name);
    const format_trees::ChainTree tree = format_trees::MakeLongChainTree(c.depth, 40, 300);
    format_trees::WrittenTree written;
    ASSERT_TRUE(format_trees::WriteFormatTree(tree.entries, tree.options, &written))
        << written.error;
    ASSERT_GT(written.stats.zeroChainsEntered, 0) << "no node entered by the further rule";
    const std::string name = std::string("chain-") + std::to_string(&c - kChanges) + ".qb5";
    ASSERT_TRUE(format_trees::SaveFormatTree(PathOf(name), written));
    const EngineId id = Open(name, 0);
    ASSERT_NE(id, 0);
    const std::vector<std::string> d = tree.chainPaths.back();
    const fixture::Bytes dPath = KeyPath(d);
    if (c.change == Change::kDeleteDirectory) {
      EXPECT_TRUE(LocalDelete(id, dPath.data()));
    } else {
      if (c.change == Change::kDeleteEntryMakeDirectoryCompact) {
        std::vector<std::string> entry = d;
        entry.push_back(std::string("\x01\x03", 2));
        EXPECT_TRUE(LocalDelete(id, KeyPath(entry).data()));
      }
      EngineId pointer = 0;
      LocalGetNewId(&pointer);
      LocalPutPtr(id, dPath.data(), pointer);
      LocalFreeId(pointer);
    }
    std::string findings;
    int32_t count = Findings(id, &findings);
    EXPECT_EQ(count, 0) << findings;
    if (c.change == Change::kDeleteEntryMakeDirectoryCompact) {
      EXPECT_EQ(LocalCompress(id), kNoErr);
      count = Findings(id, &findings);
      EXPECT_EQ(count, 0) << findings;
    }
    EXPECT_FALSE(LocalIsDamaged(id));
    // The entries outside D are all there.
    uint8_t value[1100];
    int32_t length = 0;
    EXPECT_TRUE(LocalGet(id, KeyPath({"outer", "a0039"}).data(), value, &length));
    EXPECT_TRUE(LocalGet(id, KeyPath({"outer", "zz"}).data(), value, &length));
    std::vector<std::string> inD = d;
    inD.push_back(std::string("\x01\x05", 2));
    EXPECT_FALSE(LocalGet(id, KeyPath(inD).data(), value, &length)) << "D was emptied";
    LocalFreeId(id);
  }
}

}  // namespace
