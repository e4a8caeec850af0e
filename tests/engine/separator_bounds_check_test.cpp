// The structural check's bounds on separators, on files built byte by byte: a separator must
// lie strictly above every entry of its node's left sibling, the separator of a node that
// begins with a closer inside the directory that closes there, and one above its node's first
// content is a note. A file whose closer-first leaf is entered outside the directory (as an
// earlier version of the engine wrote them) is reported, and the engine still reads and
// changes it soundly.
#include <string>
#include <vector>

#include "format_trees/chain_trees.h"
#include "separator_fixture.h"

namespace {

using fixture::Cat;
using fixture::Closer;
using fixture::DatabaseImage;
using fixture::DataEntry;
using fixture::IndexNode;
using fixture::Key;
using fixture::LeafNode;
using fixture::NodeImage;
using fixture::Opener;

// Two leaves cut inside the directory d: leaf 2 holds d/a and d/b (and `more`), leaf 3 re-opens d
// and holds `leaf3` (its own entries, ending with the top level's closer), and the root names leaf
// 3 by `rootEntry` (the separator in its directories).
DatabaseImage TwoLeavesInD(const Bytes& leaf3, const Bytes& rootEntry, const Bytes& more = {}) {
  DatabaseImage db;
  NodeImage root = IndexNode(1, {fixture::Separator({}, 2), rootEntry, Closer()});
  root.next = 3;
  db.SetBlock(1, root);
  db.SetBlock(
      2, LeafNode({fixture::VersionEntry(), Opener(Key("d")), DataEntry(Key("a"), Bytes(300, 1)),
                   DataEntry(Key("b"), Bytes(300, 2)), more},
                  0, 3));
  NodeImage last = LeafNode({Opener(Key("d")), leaf3}, 2, 0);
  last.first = 3;
  db.SetBlock(3, last);
  return db;
}

Bytes InD(const Bytes& key) {
  return Cat({Opener(Key("d")), fixture::Separator(key, 3), Closer()});
}

const Bytes kCloserThenE = Cat({Closer(), DataEntry(Key("e"), Bytes(20, 5)), Closer()});
const Bytes kCThenCloser = Cat({DataEntry(Key("c"), Bytes(20, 3)), kCloserThenE});

class SeparatorBoundsCheckTest : public SeparatorTest {
 protected:
  struct Report {
    std::string findings;
    std::string notes;
    int32_t count = 0;
  };
  Report CheckFile(const std::string& name) {
    Report r;
    const EngineId id = Open(name, kOpenReadOnly);
    EXPECT_NE(id, 0);
    if (id == 0) {
      return r;
    }
    auto take = [](void* c, const char* t) { static_cast<Report*>(c)->findings += t; };
    auto note = [](void* c, const char* t) { static_cast<Report*>(c)->notes += t; };
    r.count = CheckDatabaseStructure(id, take, &r, nullptr, note);
    LocalFreeId(id);
    return r;
  }
};

TEST_F(SeparatorBoundsCheckTest, SeparatorsAgainstTheirNeighbours) {
  struct Case {
    const char* what;
    Bytes leaf3;
    Bytes rootEntry;
    const char* finding;  // a part of the one finding, or null for none
    bool note;
  };
  const Case cases[] = {
      {"a closer-first leaf under d/FF FF", kCloserThenE, InD({0xFF, 0xFF}), nullptr, false},
      {"a closer-first leaf just above b", kCloserThenE, InD({'b', 0x00}), nullptr, false},
      {"a closer-first leaf under d 00, outside d", kCloserThenE,
       fixture::Separator(Key(std::string("d\0", 2)), 3), "lies outside the directory", false},
      {"a closer-first leaf under the top level's FF FF", kCloserThenE,
       fixture::Separator({0xFF, 0xFF}, 3), "lies outside the directory", false},
      {"a separator equal to the left leaf's last entry", kCThenCloser, InD(Key("b")),
       "is not above the last entry [64,62] of block 2", false},
      {"a separator below the left leaf's last entry", kCThenCloser, InD(Key("a5")),
       "is not above the last entry", false},
      {"a separator above its leaf's first entry", kCThenCloser, InD(Key("c5")), nullptr, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "bounds" + std::to_string(n++) + ".qb5";
    WriteImage(name, TwoLeavesInD(c.leaf3, c.rootEntry));
    const Report r = CheckFile(name);
    if (c.finding == nullptr) {
      EXPECT_EQ(r.count, 0) << c.what << "\n" << r.findings;
    } else {
      EXPECT_EQ(r.count, 1) << c.what << "\n" << r.findings;
      EXPECT_NE(r.findings.find(c.finding), std::string::npos) << c.what << "\n" << r.findings;
    }
    EXPECT_EQ(!r.notes.empty(), c.note) << c.what << "\n" << r.notes;
  }
}

// The file with leaf 3 entered under d 00 outside d: read whole, then changed. A key below
// FF FF put into d goes to the end of leaf 2 and leaves the separator as it is; one at FF FF
// enters leaf 3 anew, inside d; deleting d takes leaf 3's entry along although it lies
// outside d; a compaction (which every build runs on its outputs) enters it inside d.
TEST_F(SeparatorBoundsCheckTest, AFileWithASeparatorOutsideTheDirectoryIsChangedSoundly) {
  struct Change {
    const char* what;
    void (*apply)(EngineId id);
    int32_t findings;  // afterwards: 1 while the separator stays outside d
  };
  const Change changes[] = {
      {"nothing", [](EngineId) {}, 1},
      {"put d/c",
       [](EngineId id) {
         PutRaw(id, Path({{'d'}, {'c'}}), Bytes(10, 3));
       },
       1},
      {"put d/FF FF",
       [](EngineId id) {
         PutRaw(id, Path({{'d'}, {0xFF, 0xFF}}), Bytes(10, 4));
       },
       0},
      {"delete d", [](EngineId id) { EXPECT_TRUE(LocalDelete(id, Path({{'d'}}).data())); }, 0},
      {"delete d/a and d/b",
       [](EngineId id) {
         EXPECT_TRUE(LocalDelete(id, Path({{'d'}, {'a'}}).data()));
         EXPECT_TRUE(LocalDelete(id, Path({{'d'}, {'b'}}).data()));
       },
       1},
      {"compress", [](EngineId id) { EXPECT_EQ(LocalCompress(id), kNoErr); }, 0},
  };
  int n = 0;
  for (const Change& change : changes) {
    const std::string name = "outside" + std::to_string(n++) + ".qb5";
    WriteImage(name, TwoLeavesInD(kCloserThenE, fixture::Separator(Key(std::string("d\0", 2)), 3)));
    const EngineId id = Open(name, kOpenReadWrite);
    ASSERT_NE(id, 0) << change.what;
    Bytes value;
    EXPECT_TRUE(Get(id, Path({{'d'}, {'a'}}), &value) && value == Bytes(300, 1)) << change.what;
    EXPECT_TRUE(Get(id, Path({{'e'}}), &value) && value == Bytes(20, 5)) << change.what;
    change.apply(id);
    EXPECT_FALSE(LocalIsDamaged(id)) << change.what;
    std::string findings;
    EXPECT_EQ(Findings(id, &findings), change.findings) << change.what << "\n" << findings;
    EXPECT_FALSE(SomeLevelRepeatsAPath(id)) << change.what;
    EXPECT_TRUE(Get(id, Path({{'e'}}), &value) && value == Bytes(20, 5)) << change.what;
    for (const std::vector<Separator>& level : IndexLevels(id)) {
      for (const Separator& s : level) {
        EXPECT_TRUE(s.child == 0 || Node(id, s.child)->level >= 0)
            << change.what << ": a separator names freed block " << s.child;
      }
    }
    LocalFreeId(id);
  }
}

// The format's own rule enters a leaf that begins with the closer of d under d/FF FF, also
// when the leaf before it ends with d/FF FF 01: a search for that key is led into the wrong
// leaf and does not find it. The check reports the separator; a compaction enters the leaf
// anew above that key, and the key is found again.
TEST_F(SeparatorBoundsCheckTest, AFormatRuleSeparatorBelowTheLeftLeafsLastKeyIsEnteredAbove) {
  WriteImage("below.qb5", TwoLeavesInD(kCloserThenE, InD({0xFF, 0xFF}),
                                       DataEntry({0xFF, 0xFF, 0x01}, Bytes(10, 7))));
  const Report r = CheckFile("below.qb5");
  EXPECT_EQ(r.count, 1) << r.findings;
  EXPECT_NE(r.findings.find("is not above the last entry [64,ffff01] of block 2"),
            std::string::npos)
      << r.findings;
  const EngineId id = Open("below.qb5", kOpenReadWrite);
  ASSERT_NE(id, 0);
  Bytes value;
  EXPECT_FALSE(Get(id, Path({{'d'}, {0xFF, 0xFF, 0x01}}), &value)) << "the format's fault";
  EXPECT_EQ(LocalCompress(id), kNoErr);
  EXPECT_EQ(PathsNaming(id, 3),
            (std::vector<std::vector<Bytes>>{{{'d'}, {0xFF, 0xFF, 0x01, 0x00}}}));
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  EXPECT_TRUE(Get(id, Path({{'d'}, {0xFF, 0xFF, 0x01}}), &value) && value == Bytes(10, 7));
  EXPECT_TRUE(Get(id, Path({{'e'}}), &value) && value == Bytes(20, 5));
  LocalFreeId(id);
}

// Other writers enter an index node that begins with the closer of a directory under its FF FF
// even when the node to its left ends with that very separator (that of the closer-first leaf
// below it), as the format tree writer does for this tree. A search matches the right one
// exactly and goes down to its left, so the check notes it rather than calling the file
// damaged; a compaction enters the node under FF FF 00, and the content stays.
TEST_F(SeparatorBoundsCheckTest, AnIndexNodeUnderTheSeparatorItsLeftSiblingEndsWithIsANote) {
  format_trees::ChainTreeShape shape;
  shape.seed = 16;
  shape.topDirectories = 8;
  shape.chains = 8;
  shape.entriesPerDirectory = 14;
  const format_trees::ChainTree tree = format_trees::MakeChainTree(shape);
  format_trees::WrittenTree written;
  ASSERT_TRUE(format_trees::WriteFormatTree(tree.entries, tree.options, &written)) << written.error;
  ASSERT_EQ(written.stats.equalToLeftLast, 1) << "the tree no longer holds the shape";
  ASSERT_TRUE(format_trees::SaveFormatTree(PathOf("equal.qb5"), written));
  const Report r = CheckFile("equal.qb5");
  EXPECT_EQ(r.count, 0) << r.findings;
  EXPECT_NE(r.notes.find("equals the last entry of block"), std::string::npos) << r.notes;
  const EngineId id = Open("equal.qb5", kOpenReadWrite);
  ASSERT_NE(id, 0);
  EXPECT_EQ(LocalCompress(id), kNoErr);
  LocalFreeId(id);
  const Report after = CheckFile("equal.qb5");
  EXPECT_EQ(after.count, 0) << after.findings;
  EXPECT_EQ(after.notes.find("equals the last entry"), std::string::npos) << after.notes;
}

}  // namespace
