// A pointer to a directory K/00 whose opener lies in one leaf, in a file laid out by the
// product's separator rules, where a level-1 node begins with the opener of K: that node
// stands in the root under K and 00 as a data entry (the ordinary rule), the very path of
// the directory. When the directory grows across leaves, the pointer's scope moves up to the
// highest level that holds the directory's opener; a scope just after the root's data entry
// [K,00] would stand outside the directory, and every search through the pointer would miss
// what lies inside it, and a put through it would store beside K instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "format_trees/format_tree_writer.h"

namespace {

using format_trees::Entries;
using format_trees::SeparatorRule;

const std::string Z(1, '\0');

// Leaves: [a], [b], then one that begins with the opener of k and the directory 00 (entered
// under k/00 at level 1: nothing is under k/00 there yet), then [z]. Level 1 cut so that its
// second node begins with k's opener; that node's separator in the root is the data entry
// [k,00].
Entries StartEntries() {
  const std::string big(250, 'v');
  return Entries()
      .Data("a", big)
      .Break()
      .Data("b", big)
      .Break()
      .Open("k")
      .Open(Z)
      .Data("x", "1")
      .Data("y", "2")
      .Close()
      .Data("\x01", big)
      .Close()
      .Break()
      .Data("z", big);
}

enum class Growth { kPutsThroughOwner, kPutsThroughPointer, kBigPut };
enum class Made { kGetPtr, kSetPtr };

struct PointerCase {
  const char* name;
  Made made;
  Growth growth;
};

const PointerCase kCases[] = {
    {"LocalGetPtr, puts through the owner", Made::kGetPtr, Growth::kPutsThroughOwner},
    {"LocalGetPtr, puts through the pointer", Made::kGetPtr, Growth::kPutsThroughPointer},
    {"LocalSetPtr, puts through the pointer", Made::kSetPtr, Growth::kPutsThroughPointer},
    {"LocalGetPtr, a big value in the directory", Made::kGetPtr, Growth::kBigPut},
};

class RescopedPointersTest : public EngineTest {};

TEST_F(RescopedPointersTest, ScopeStaysInsideTheDirectoryWhenItSpreads) {
  for (const PointerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    format_trees::WriterOptions options;
    options.fills = {1010, 13, 1010};
    format_trees::WrittenTree written;
    ASSERT_TRUE(format_trees::WriteFormatTree(StartEntries(), options, &written)) << written.error;
    ASSERT_EQ(written.stats.levels, 2);
    // The level-1 node that begins with k's opener, under [k,00] in the root.
    bool underK00 = false;
    for (const format_trees::NodeLayout& n : written.levels[1]) {
      underK00 = underK00 || (n.separator == std::vector<std::string>{"k", Z} &&
                              n.rule == SeparatorRule::kOpener);
    }
    ASSERT_TRUE(underK00);
    const std::string name = "pointer-" + std::to_string(&c - kCases) + ".qb5";
    ASSERT_TRUE(format_trees::SaveFormatTree(PathOf(name), written));
    const EngineId owner = Open(name, 0);
    ASSERT_NE(owner, 0);
    EngineId pointer = 0;
    LocalGetNewId(&pointer);
    const fixture::Bytes k00 = KeyPath({"k", Z});
    if (c.made == Made::kGetPtr) {
      ASSERT_TRUE(LocalGetPtr(owner, k00.data(), pointer));
    } else {
      uint8_t kind[4];
      int32_t length = 0;
      ASSERT_TRUE(LocalGet(owner, k00.data(), kind, &length));
      LocalSetPtr(owner, pointer);
    }
    std::vector<std::string> inside{"x", "y"};
    if (c.growth == Growth::kBigPut) {
      const std::string bytes(3000, 'q');
      const fixture::Bytes at = KeyPath({"k", Z, "\x02"});
      BigPutInChunks(owner, at.data(), bytes.data(), bytes.size());
      inside.push_back("\x02");
    } else {
      const std::string value(240, 'w');
      const EngineId through = c.growth == Growth::kPutsThroughOwner ? owner : pointer;
      for (char key = 'c'; key <= 'h'; ++key) {
        const std::string one(1, key);
        const fixture::Bytes at =
            through == owner ? KeyPath({"k", Z, one}) : KeyPath(std::vector<std::string>{one});
        const int32_t length = static_cast<int32_t>(value.size());
        LocalPut(through, at.data(), value.data(), &length);
        inside.push_back(one);
      }
    }
    EXPECT_FALSE(LocalIsDamaged(owner));
    std::string findings;
    (void)Findings(owner, &findings);  // the text itself is the answer
    EXPECT_EQ(findings, "");
    uint8_t value[1100];
    int32_t length = 0;
    for (const std::string& key : inside) {
      SCOPED_TRACE("key " + key);
      EXPECT_TRUE(LocalGet(owner, KeyPath({"k", Z, key}).data(), value, &length));
      EXPECT_TRUE(LocalGet(pointer, KeyPath({key}).data(), value, &length));
      // Nothing was stored beside the directory.
      EXPECT_FALSE(LocalGet(owner, KeyPath({"k", key}).data(), value, &length));
    }
    // The directory, walked from a pointer made now, holds what was put, and only that.
    EngineId walker = 0;
    LocalGetNewId(&walker);
    ASSERT_TRUE(LocalGetPtr(owner, k00.data(), walker));
    std::vector<std::string> listed;
    uint8_t key[70];
    for (int guard = 0; guard < 64 && LocalNext(walker, key, value, &length); ++guard) {
      listed.emplace_back(reinterpret_cast<const char*>(key + 2), key[1]);
    }
    std::vector<std::string> expected = inside;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    LocalFreeId(walker);
    LocalFreeId(pointer);
    LocalFreeId(owner);
  }
}

}  // namespace
