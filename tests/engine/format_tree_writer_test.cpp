// The format tree writer's separators for small trees, byte for byte: the ordinary rule for
// nodes that begin with a data entry, an opener or a closer, and the further rule for a node
// that begins with the opener K and the directory 00, with its chain of directories 00 and
// the entry after the match entered anew. Each file must open, read back and pass the
// structural check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "format_trees/format_tree_writer.h"

namespace {

using format_trees::Entries;
using format_trees::SeparatorRule;
using SeparatorPath = std::vector<std::string>;

// The length is given because a plain "\0" would convert to an empty string, which is the
// separator of the first leaf and not the key 00.
const std::string Z(1, '\0');
const std::string FF("\xff\xff", 2);

// The expected separator of one leaf. The last component of `path` is the separator's key, the
// ones before it are the directories it lies in; `rule` is the writer's rule that must have
// produced it.
struct LeafSeparator {
  SeparatorPath path;
  SeparatorRule rule;
};

// One tree and what the writer must make of it. `leaves` has one element fewer than the tree has
// leaves, and Break() in `entries` is where a new leaf begins.
struct SeparatorCase {
  const char* name;
  Entries entries;
  std::vector<LeafSeparator> leaves;  // from the second leaf on (the first is always [])
  const char* rootHex;                // the root's data area, up to used
};

// Two lower-case digits for each byte, high half first, so C0 gives "c0". The range is not
// checked: from + count must lie within `bytes`.
std::string Hex(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = from; i < from + count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// In rootHex a separator is its key length, its key, 04 and a block number of four bytes; C1 and a
// byte open a directory and C0 closes one. The first case reads 00 04 00000002 for the empty key
// and block 2, 01 62 04 00000003 for "b" and block 3, then C0 for the top level.
std::vector<SeparatorCase> Cases() {
  const std::string big(300, 'v');
  std::vector<SeparatorCase> cases;
  cases.push_back({"data entry first",
                   Entries().Data("a", big).Break().Data("b", "w"),
                   {{{"b"}, SeparatorRule::kDataEntry}},
                   "00040000000201620400000003c0"});
  // The leaf begins by opening "d", so its separator is the key 00 inside "d". As a separator that
  // key is stored as the single byte 40, giving 40 04 00000003, whereas an opened directory 00 is
  // C1 00.
  cases.push_back({"opener first",
                   Entries().Data("a", "1").Break().Open("d").Data("x", "\x01").Close(),
                   {{{"d", Z}, SeparatorRule::kOpener}},
                   "000400000002c164400400000003c0c0"});
  // A closer has no key to use, so FF FF stands in for it inside the directory being closed: C1 64
  // opens "d", then comes 02 FF FF 04 00000003.
  cases.push_back({"closer first: FF FF inside the directory",
                   Entries().Open("d").Data("x", "1").Break().Close().Data("z", "2"),
                   {{{"d", FF}, SeparatorRule::kCloser}},
                   "000400000002c16402ffff0400000003c0c0"});
  cases.push_back({"the top level's closer first",
                   Entries().Data("a", "1").Break(),
                   {{{FF}, SeparatorRule::kCloser}},
                   "00040000000202ffff0400000003c0"});
  // The directory k/00 begins and ends within leaf 3, so no other separator lies in it and the
  // path stops at k/00. The last separator is back at the top level, which is why C0 comes before
  // 01 6E.
  cases.push_back({"a node opening K and 00 with nothing under K/00 above: the ordinary path",
                   Entries()
                       .Data("a", "1")
                       .Break()
                       .Open("k")
                       .Open(Z)
                       .Data("m", "1")
                       .Close()
                       .Close()
                       .Break()
                       .Data("n", "2"),
                   {{{"k", Z}, SeparatorRule::kOpener}, {{"n"}, SeparatorRule::kDataEntry}},
                   "000400000002c16b400400000003c0016e0400000004c0"});
  cases.push_back(
      {"further rule: the entry after the match entered anew",
       Entries()
           .Data("a", "1")
           .Break()
           .Open("k")
           .Open(Z)
           .Data("m", "1")
           .Break()
           .Data("p", "2")
           .Close()
           .Close(),
       {{{"k", Z, "m"}, SeparatorRule::kZeroChain}, {{"k", Z, "p"}, SeparatorRule::kDataEntry}},
       "000400000002c16bc100016d0400000003017004"
       "00000004c0c0c0"});
  // Leaf 4 begins inside k/00/00, so the index needs those directories as well. The separator of
  // leaf 3 follows the whole chain down to "m", and the root ends in four closers: two for the
  // directories 00, one for "k" and one for the top level.
  cases.push_back({"further rule through a chain of two directories 00",
                   Entries()
                       .Data("a", "1")
                       .Break()
                       .Open("k")
                       .Open(Z)
                       .Open(Z)
                       .Data("m", "1")
                       .Break()
                       .Data("p", "2")
                       .Close()
                       .Close()
                       .Close(),
                   {{{"k", Z, Z, "m"}, SeparatorRule::kZeroChain},
                    {{"k", Z, Z, "p"}, SeparatorRule::kDataEntry}},
                   "000400000002c16bc100c100016d04000000030170"
                   "0400000004c0c0c0c0"});
  cases.push_back(
      {"further rule: the chain ends with a closer, FF FF",
       Entries()
           .Data("a", "1")
           .Break()
           .Open("k")
           .Open(Z)
           .Open(Z)
           .Close()
           .Data("q", "1")
           .Break()
           .Data("r", "2")
           .Close()
           .Close(),
       {{{"k", Z, Z, FF}, SeparatorRule::kZeroChain}, {{"k", Z, "r"}, SeparatorRule::kDataEntry}},
       "000400000002c16bc100c10002ffff0400000003c0"
       "01720400000004c0c0c0"});
  cases.push_back(
      {"further rule: the chain ends with the opener of another key, then 00",
       Entries()
           .Data("a", "1")
           .Break()
           .Open("k")
           .Open(Z)
           .Open("d")
           .Data("x", "1")
           .Close()
           .Break()
           .Data("s", "2")
           .Close()
           .Close(),
       {{{"k", Z, "d", Z}, SeparatorRule::kZeroChain}, {{"k", Z, "s"}, SeparatorRule::kDataEntry}},
       "000400000002c16bc100c164400400000003c0017304"
       "00000004c0c0c0"});
  // Leaf 2 ends with k/00 still open and leaf 3 opens two more directories 00. The path therefore
  // has three of them before "m", and the root ends in five closers.
  cases.push_back({"further rule for a node that begins inside K/00 with the opener 00",
                   Entries()
                       .Data("a", "1")
                       .Open("k")
                       .Open(Z)
                       .Break()
                       .Open(Z)
                       .Open(Z)
                       .Data("m", "1")
                       .Break()
                       .Data("p", "2")
                       .Close()
                       .Close()
                       .Close()
                       .Close(),
                   {{{"k", Z, Z, Z, "m"}, SeparatorRule::kZeroChain},
                    {{"k", Z, Z, Z, "p"}, SeparatorRule::kDataEntry}},
                   "000400000002c16bc100c100c100016d04000000030170"
                   "0400000004c0c0c0c0c0"});
  return cases;
}

class FormatTreeWriterTest : public EngineTest {};

TEST_F(FormatTreeWriterTest, SeparatorsFollowTheProductsRules) {
  for (const SeparatorCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    format_trees::WrittenTree tree;
    ASSERT_TRUE(format_trees::WriteFormatTree(c.entries, format_trees::WriterOptions{}, &tree))
        << tree.error;
    ASSERT_EQ(tree.levels.size(), 2u) << "one index level: the root";
    const std::vector<format_trees::NodeLayout>& leaves = tree.levels[0];
    // Must stop the test on a mismatch, because the loop below indexes leaves[i + 1] for each
    // expected separator.
    ASSERT_EQ(leaves.size(), c.leaves.size() + 1);
    EXPECT_EQ(leaves[0].block, 2);
    EXPECT_EQ(leaves[0].separator, SeparatorPath{std::string()});
    for (size_t i = 0; i < c.leaves.size(); ++i) {
      EXPECT_EQ(leaves[i + 1].separator, c.leaves[i].path) << "leaf " << i + 1;
      EXPECT_EQ(leaves[i + 1].rule, c.leaves[i].rule) << "leaf " << i + 1;
      // Block 1 is the root and block 2 the first leaf, so the leaf after it, at i = 0, is block
      // 3.
      EXPECT_EQ(leaves[i + 1].block, static_cast<int32_t>(i + 3));
    }
    // The root: level 1, no free blocks, the highest block, and its separators.
    const std::vector<uint8_t>& file = tree.file;
    const size_t root = 2 * 1024;
    // The length of the data is held in bytes 12 and 13, high byte first, and the data begins at
    // byte 14. For the first case it is 14: six bytes and seven for the separators, one for the
    // closer.
    const size_t used = static_cast<size_t>(file[root + 12] << 8 | file[root + 13]);
    // Byte 9 is compared with itself here, so only the nine bytes before it are tested; the next
    // check gives it its value.
    EXPECT_EQ(Hex(file, root, 10), "000100000000000000" + Hex(file, root + 9, 1));
    EXPECT_EQ(file[root + 9], static_cast<uint8_t>(c.leaves.size() + 2)) << "highest block";
    EXPECT_EQ(Hex(file, root + 14, used), c.rootHex);

    const std::string name = "tree.qb5";
    ASSERT_TRUE(format_trees::SaveFormatTree(PathOf(name), tree));
    const EngineId id = Open(name, 0);
    ASSERT_NE(id, 0);
    std::string findings;
    EXPECT_EQ(CheckDatabaseStructure(
                  id,
                  [](void* context, const char* text) {
                    *static_cast<std::string*>(context) += std::string(text) + "\n";
                  },
                  &findings, nullptr),
              0)
        << findings;
    // Every data entry reads back through the engine.
    std::vector<std::string> at;
    // `at` holds the directories open at this point, so that each data entry can be looked up by
    // its full path. An item of another kind changes nothing.
    for (const format_trees::Item& item : c.entries.items()) {
      if (item.kind == format_trees::ItemKind::kOpener) {
        at.push_back(item.key);
      } else if (item.kind == format_trees::ItemKind::kCloser) {
        // Needs an opener before it: the cases match every Open with a Close and write none for
        // the top level.
        at.pop_back();
      } else if (item.kind == format_trees::ItemKind::kData) {
        fixture::Bytes key{0};
        for (const std::string& component : at) {
          key.push_back(static_cast<uint8_t>(component.size()));
          key.insert(key.end(), component.begin(), component.end());
        }
        key.push_back(static_cast<uint8_t>(item.key.size()));
        key.insert(key.end(), item.key.begin(), item.key.end());
        // Byte 0 counts the bytes after it and can be set only now. The entry "m" in k/00 gives 06
        // 01 6B 01 00 01 6D.
        key[0] = static_cast<uint8_t>(key.size() - 1);
        uint8_t value[1100];
        int32_t length = -1;
        EXPECT_TRUE(LocalGet(id, key.data(), value, &length)) << "key " << item.key;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(value), static_cast<size_t>(length)),
                  item.value);
      }
    }
    LocalFreeId(id);
  }
}

// Layouts the rules cannot make soundly are refused with the reason, never written: keys at
// or above FF FF in a directory against the separator FF FF of a node that begins with its
// closer, and keys out of order.
TEST(FormatTreeWriterRefusals, UnsoundLayoutsAreRefused) {
  const std::string big(400, 'v');
  struct Refusal {
    const char* name;
    Entries entries;
    const char* reason;
  };
  // In the first layout the closer's separator FF FF sorts below FF FF 01, the last entry of the
  // leaf to its left. In the second, one leaf begins with the data key FF FF and the next with a
  // closer, so both would get d/FF FF.
  const Refusal refusals[] = {
      {"FF FF 01 before a closer-first node",
       Entries().Open("d").Data(std::string("\xff\xff\x01", 3), "1").Break().Close(),
       "is below the last entry"},
      {"a node beginning with FF FF before a closer-first node",
       Entries().Open("d").Data("a", big).Break().Data(FF, "1").Break().Close(),
       "have the same separator"},
      {"keys out of order", Entries().Data("b", "1").Data("a", "2"), "does not follow"},
      {"a directory left open", Entries().Open("d"), "not closed"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    format_trees::WrittenTree tree;
    EXPECT_FALSE(format_trees::WriteFormatTree(r.entries, format_trees::WriterOptions{}, &tree));
    EXPECT_NE(tree.error.find(r.reason), std::string::npos) << tree.error;
    // `tree` is new for each layout, so an empty file shows that the writer left no partial image
    // behind when it refused.
    EXPECT_TRUE(tree.file.empty());
  }
}

}  // namespace
