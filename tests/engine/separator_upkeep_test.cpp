// Separators kept right while directories go and nodes are entered anew: every node that
// survives a change is named by exactly one separator of the level above, and no level holds
// two entries under one key.
#include <algorithm>
#include <string>
#include <vector>

#include "separator_fixture.h"

namespace {

using fixture::Bytes;

using SeparatorUpkeepTest = SeparatorTest;

// The directory A/B/00 fills the first leaf; a value put under A just before B then splits
// that leaf so that the next one begins with the opener of B followed by the directory 00
// (and, in the nested shape, 00 again). Such a node is entered inside A/B/00 (A/B/00/00) of
// the level above, and a change that removes that directory there (deleting it, making it
// anew, putting a value in its place) takes the node's separator along, while the node
// keeps the opener of B.
TEST_F(SeparatorUpkeepTest, ReplacingADirectory00AfterTheOpenerThatBeginsALeaf) {
  struct Shape {
    const char* what;
    Bytes directory;  // the directory 00 that is changed
    void (*fill)(EngineId id, const Bytes& directory);
  };
  const Shape shapes[] = {
      {"a big value in A/B/00", Path({{'A'}, {'B'}, {0x00}}),
       [](EngineId id, const Bytes& directory) { BigPut(id, directory, Bytes(1000, 0x11)); }},
      {"plain entries in A/B/00", Path({{'A'}, {'B'}, {0x00}}),
       [](EngineId id, const Bytes&) {
         PutRaw(id, Path({{'A'}, {'B'}, {0x00}, {0x01}}), Bytes(490, 0x11));
         PutRaw(id, Path({{'A'}, {'B'}, {0x00}, {0x02}}), Bytes(490, 0x12));
         PutRaw(id, Path({{'A'}, {'B'}, {0x00}, {0x03}}), Bytes(30, 0x13));
       }},
      {"a big value in A/B/00/00", Path({{'A'}, {'B'}, {0x00}, {0x00}}),
       [](EngineId id, const Bytes& directory) { BigPut(id, directory, Bytes(1000, 0x11)); }},
  };
  struct Change {
    const char* what;
    void (*apply)(EngineId id, const Bytes& path);
    bool directoryStays;  // it exists afterwards (empty)
  };
  const Change changes[] = {
      {"delete",
       [](EngineId id, const Bytes& path) {
         (void)LocalDelete(id, path.data());  // the check after the op is what is tested
       },
       false},
      {"make anew",
       [](EngineId id, const Bytes& path) {
         EngineId pointer = 0;
         LocalGetNewId(&pointer);
         LocalPutPtr(id, path.data(), pointer);
         LocalFreeId(pointer);
       },
       true},
      {"put a value", [](EngineId id, const Bytes& path) { PutRaw(id, path, {0x01}); }, false},
      {"put a big value",
       [](EngineId id, const Bytes& path) { BigPut(id, path, Bytes(700, 0x33)); }, true},
  };
  int n = 0;
  for (const Shape& shape : shapes) {
    for (const Change& change : changes) {
      const std::string what = std::string(shape.what) + ", " + change.what;
      const EngineId id = Create("zero" + std::to_string(n++));
      shape.fill(id, shape.directory);
      PutRaw(id, Path({{'A'}, {0x01}}), Bytes(268, 0x22));
      // The shape: the leaf after the first begins with the opener of B, then 00.
      BlockBuffer* second = Node(id, Node(id, 2)->next);
      ASSERT_EQ(Bytes(second->Data() + second->first - 1, second->Data() + second->first + 3),
                (Bytes{0xC1, 'B', 0xC1, 0x00}))
          << what;
      change.apply(id, shape.directory);
      EXPECT_FALSE(LocalIsDamaged(id)) << what;
      std::string findings;
      EXPECT_EQ(Findings(id, &findings), 0) << what << "\n" << findings;
      Bytes value;
      EXPECT_TRUE(Get(id, Path({{'A'}, {0x01}}), &value) && value == Bytes(268, 0x22)) << what;
      EXPECT_TRUE(Get(id, Path({{'A'}, {'B'}}), &value)) << what;
      Bytes firstChunk = shape.directory;
      firstChunk.insert(firstChunk.end(), {1, 1});
      firstChunk[0] = static_cast<uint8_t>(firstChunk.size() - 1);
      EXPECT_EQ(Get(id, firstChunk, &value) && value == Bytes(value.size(), 0x11), false) << what;
      EXPECT_TRUE(Get(id, shape.directory, &value) || !change.directoryStays) << what;
      // Compaction walks every separator; a node none names would stop it.
      EXPECT_EQ(LocalCompress(id), kNoErr) << what;
      EXPECT_EQ(Findings(id, &findings), 0) << what << "\n" << findings;
      LocalFreeId(id);
    }
  }
}

// A node that begins with the closer of d whose left sibling ends with the key of 63 FF bytes
// in d: no key inside d lies above that one, so the node takes that entry from its left
// sibling and is entered under it, by the ordinary rule. (An earlier version entered it just
// after d, under d 00 outside d, which deleting d had to take along.)
TEST_F(SeparatorUpkeepTest, ANodeAfterTheGreatestKeyTakesThatEntryFromItsLeftSibling) {
  const EngineId id = Create("closer");
  for (int i = 0; i < 24; ++i) {
    PutRaw(id, Path({{'d'}, Bytes{'k', static_cast<uint8_t>('a' + i)}}), Bytes(80, 1));
  }
  PutRaw(id, Path({{'d'}, Bytes(63, 0xFF)}), Bytes(80, 2));
  PutRaw(id, Path({{'e'}}), Bytes(80, 3));
  // The leaf that holds d's closer loses every key of d it holds but the greatest.
  Bytes value;
  ASSERT_TRUE(Get(id, Path({{'e'}}), &value));
  const int32_t last = static_cast<int32_t>(IdEntryOf(id)->currentBlock);
  for (int i = 23; i >= 0; --i) {
    const Bytes path = Path({{'d'}, Bytes{'k', static_cast<uint8_t>('a' + i)}});
    ASSERT_TRUE(Get(id, path, &value));
    if (static_cast<int32_t>(IdEntryOf(id)->currentBlock) != last) {
      break;
    }
    ASSERT_TRUE(LocalDelete(id, path.data()));
  }
  ASSERT_TRUE(Get(id, Path({{'d'}, Bytes(63, 0xFF)}), &value));
  if (static_cast<int32_t>(IdEntryOf(id)->currentBlock) == last) {
    ASSERT_TRUE(LocalDelete(id, Path({{'d'}, Bytes(63, 0xFF)}).data()));
    PutRaw(id, Path({{'d'}, Bytes(63, 0xFF)}), Bytes(80, 2));  // goes to the left leaf first
  }
  BlockBuffer* leaf = Node(id, last);
  EXPECT_EQ(leaf->Data()[leaf->first - 1], 63) << "the key of 63 FF bytes begins the leaf";
  EXPECT_EQ(PathsNaming(id, last),
            (std::vector<std::vector<Bytes>>{{Bytes{'d'}, Bytes(63, 0xFF)}}));
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  EXPECT_FALSE(SomeLevelRepeatsAPath(id));

  ASSERT_TRUE(LocalDelete(id, Path({{'d'}}).data()));
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  EXPECT_FALSE(Get(id, Path({{'d'}, Bytes(63, 0xFF)}), &value));
  EXPECT_TRUE(Get(id, Path({{'e'}}), &value) && value == Bytes(80, 3));
  EXPECT_EQ(LocalCompress(id), kNoErr);
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  LocalFreeId(id);
}

// Where the key just after the closed directory names a directory of the level above (the
// directory k 00 follows k and spans leaves), the node that begins with k's closer is entered
// inside k as always, under FF FF, and takes nothing from k 00.
TEST_F(SeparatorUpkeepTest, ANodeBeginningWithACloserStaysInsideWhenTheKeyAfterIsADirectoryAbove) {
  const EngineId id = Create("after");
  PutRaw(id, Path({{'k'}, {'a'}}), Bytes(600, 1));
  PutRaw(id, Path({{'k'}, {'b'}}), Bytes(400, 2));
  PutRaw(id, Path({{'k', 0x00}, {'x'}}), Bytes(100, 3));
  PutRaw(id, Path({{'k', 0x00}, {'y'}}), Bytes(500, 4));  // k 00 goes on in the next leaf
  const int32_t leaf = LeafOf(id, Path({{'k'}, {'b'}}));
  ASSERT_TRUE(LocalDelete(id, Path({{'k'}, {'b'}}).data()));
  BlockBuffer* node = Node(id, leaf);
  ASSERT_EQ(node->Data()[node->first - 1], 0xC0);
  EXPECT_EQ(PathsNaming(id, leaf), (std::vector<std::vector<Bytes>>{{{'k'}, {0xFF, 0xFF}}}));
  EXPECT_FALSE(SomeLevelRepeatsAPath(id));
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  Bytes value;
  EXPECT_TRUE(Get(id, Path({{'k', 0x00}, {'x'}}), &value) && value == Bytes(100, 3));
  LocalFreeId(id);
}

// Shapes in which no path can name both of two neighbours: one of them holds no key of its
// own once an entry is deleted. The leaf left with nothing but the opener of c needs c/00 as
// its right sibling does, which begins with the data entry 00 inside c; left with the
// openers of c and c/00, it needs c/00/00, a directory above, as its right sibling begins
// with the opener of c/00/00. The keyless one is folded into the other and freed. A leaf of
// nothing but closers has a path of its own inside the directory that closes there, above
// its left sibling, and stays: the closer of k (whose right sibling begins with k 00, the
// path an earlier version gave it), and the top level's closer after the key of 63 FF bytes,
// where the leaf took that entry from its left sibling when it was split off.
TEST_F(SeparatorUpkeepTest, ANodeWithoutAKeyOfItsOwnIsFoldedIntoItsNeighbour) {
  struct Case {
    const char* what;
    Bytes deleted;
    int32_t (*make)(EngineId id);  // gives the leaf the deletion leaves without a key
    bool folded;
  };
  const Case cases[] = {
      {"only an opener left", Path({{'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'a'}}), Bytes(700, 1));
         PutRaw(id, Path({{'b'}}), Bytes(550, 2));
         PutRaw(id, Path({{'c'}, {0x01}}), Bytes(400, 3));
         PutRaw(id, Path({{'c'}, {0x00}}), Bytes(50, 4));  // splits just after the opener c
         return LeafOf(id, Path({{'b'}}));
       },
       true},
      {"only two openers left, the path a directory above", Path({{'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'a'}}), Bytes(700, 1));
         PutRaw(id, Path({{'b'}}), Bytes(597, 2));
         PutRaw(id, Path({{'c'}, {0x00}, {0x01}}), Bytes(400, 3));  // one byte of room left
         PutRaw(id, Path({{'c'}, {0x00}, {0x00}, {0x05}}), Bytes(50, 4));
         return LeafOf(id, Path({{'b'}}));
       },
       true},
      {"only a closer left", Path({{'k'}, {'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'k'}, {'a'}}), Bytes(600, 1));
         PutRaw(id, Path({{'k'}, {'b'}}), Bytes(500, 2));
         PutRaw(id, Path({{'k', 0x00}}), Bytes(500, 3));
         return LeafOf(id, Path({{'k'}, {'b'}}));
       },
       false},
      {"only the top level's closer left", Path({{'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'a'}}), Bytes(900, 1));
         PutRaw(id, Path({{'b'}}), Bytes(300, 2));
         // One byte more than the leaf has room for: the split leaves the closer alone.
         const int32_t leaf = LeafOf(id, Path({{'b'}}));
         const int32_t room = kBlockDataSize - Node(id, leaf)->used;
         PutRaw(id, Path({Bytes(63, 0xFF)}), Bytes(static_cast<size_t>(room - 66), 3));
         return Node(id, leaf)->next;
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const EngineId id = Create("keyless" + std::to_string(n++));
    const int32_t keyless = c.make(id);
    ASSERT_NE(keyless, 0) << c.what;
    ASSERT_TRUE(LocalDelete(id, c.deleted.data())) << c.what;
    EXPECT_FALSE(LocalIsDamaged(id)) << c.what;
    EXPECT_EQ(Node(id, keyless)->level, c.folded ? -1 : 0) << c.what;
    EXPECT_FALSE(SomeLevelRepeatsAPath(id)) << c.what;
    std::string findings;
    EXPECT_EQ(Findings(id, &findings), 0) << c.what << "\n" << findings;
    Bytes value;
    EXPECT_TRUE(Get(id, Path({{'a'}}), &value) || Get(id, Path({{'k'}, {'a'}}), &value)) << c.what;
    EXPECT_EQ(LocalCompress(id), kNoErr) << c.what;
    EXPECT_EQ(Findings(id, &findings), 0) << c.what << "\n" << findings;
    LocalFreeId(id);
  }
}

// The check reports two entries under one key at an index level: here the root's separator
// of the third leaf made to repeat that of the second (each leaf holds one key, so the
// repeated path is still no greater than the third leaf's key and not below the second's).
TEST_F(SeparatorUpkeepTest, TheCheckReportsARepeatedKeyAtAnIndexLevel) {
  const EngineId id = Create("repeat");
  for (const char* key : {"k0", "k1", "k2", "k3"}) {
    PutRaw(id, Path({Bytes(key, key + 2)}), Bytes(600, static_cast<uint8_t>(key[1])));
  }
  std::string findings;
  ASSERT_EQ(Findings(id, &findings), 0) << findings;
  BlockBuffer* root = Node(id, 1);
  const Bytes second{0x02, 'k', '2', 0x04};
  uint8_t* at = std::search(root->Data(), root->Data() + root->used, second.begin(), second.end());
  ASSERT_NE(at, root->Data() + root->used);
  at[2] = '1';
  EXPECT_GE(Findings(id, &findings), 1);
  EXPECT_NE(findings.find("repeats"), std::string::npos) << findings;
  at[2] = '2';  // so that the file closes as it was
  LocalFreeId(id);
}

}  // namespace
