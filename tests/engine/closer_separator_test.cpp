// Nodes that begin with a closer: entered inside the directory that closes there, under FF FF
// after its path while the left sibling's last key there sorts below FF FF, else just above
// that key, and entered anew when a key at or above FF FF put into the directory later lands
// at the left sibling's end. Leaves and index nodes, the top level's closer, a 62-byte
// directory key and a path near the 127-byte limit; every shape read back, checked and then
// deleted.
#include <string>
#include <vector>

#include "closer_separator_script.h"
#include "engine/read/tree_search.h"
#include "engine/write/insert.h"
#include "engine/write/separators.h"
#include "script_runner.h"
#include "separator_fixture.h"

namespace {

using Paths = std::vector<std::vector<Bytes>>;

class CloserSeparatorTest : public SeparatorTest {
 protected:
  // A path of components, the directory's path with more after it.
  static Bytes PathOf(const std::vector<Bytes>& components) {
    Bytes p{0};
    for (const Bytes& c : components) {
      p.push_back(static_cast<uint8_t>(c.size()));
      p.insert(p.end(), c.begin(), c.end());
    }
    p[0] = static_cast<uint8_t>(p.size() - 1);
    return p;
  }
  static std::vector<Bytes> In(std::vector<Bytes> directory, const Bytes& key) {
    directory.push_back(key);
    return directory;
  }
  // The first node of the level whose first own entry is a closer of a directory (the top
  // level's closer, without a prefix, does not count); 0 when there is none.
  static int32_t CloserFirstNode(EngineId id, int16_t level) {
    OpenFileRecord* file = LocalGetFilePtr(id);
    for (uint32_t b = 2; b <= file->blockLimit; ++b) {
      BlockBuffer* node = Node(id, static_cast<int32_t>(b));
      if (node->level == level && node->first > 1 && node->first <= node->used &&
          node->Data()[node->first - 1] == 0xC0) {
        return static_cast<int32_t>(b);
      }
    }
    return 0;
  }
  // Whether some separator names a block that is not a node (freed).
  static bool AFreedNodeIsNamed(EngineId id) {
    for (const std::vector<Separator>& level : IndexLevels(id)) {
      for (const Separator& s : level) {
        if (s.child != 0 && Node(id, s.child)->level < 0) {
          return true;
        }
      }
    }
    return false;
  }
  static void ExpectSound(EngineId id, const std::string& what) {
    std::string findings;
    EXPECT_FALSE(LocalIsDamaged(id)) << what;
    EXPECT_EQ(Findings(id, &findings), 0) << what << "\n" << findings;
    EXPECT_FALSE(SomeLevelRepeatsAPath(id)) << what;
    EXPECT_FALSE(AFreedNodeIsNamed(id)) << what;
  }

  // A leaf that begins with the closer of `dir` and holds the key `after` (the next key of
  // dir's parent) after it; the leftmost leaf, its left sibling, ends inside dir with the key
  // a. Made by a value put into dir that splits the leaf just before dir's closer and then
  // deleted, so that the new leaf keeps only the closer and what was put after it.
  static int32_t LeafBeginningWithCloser(EngineId id, const std::vector<Bytes>& dir,
                                         const Bytes& after) {
    std::vector<Bytes> sibling(dir.begin(), dir.end() - 1);
    sibling.push_back(after);
    PutRaw(id, PathOf(In(dir, {'a'})), Bytes(600, 1));
    PutRaw(id, PathOf(In(dir, {'b'})), Bytes(400, 2));
    PutRaw(id, PathOf(sibling), Bytes(50, 3));
    if (!LocalDelete(id, PathOf(In(dir, {'b'})).data())) {
      return 0;
    }
    return LeafOf(id, PathOf(sibling));
  }
};

// A leaf that begins with the closer of d, and keys at and above FF FF put into d after it
// was entered: each lands at the end of the left leaf and the leaf is entered anew just
// above it, until the key of 63 FF bytes, above which no key lies: that entry moves into the
// leaf, which begins with it then. The same in a directory with a 62-byte key and inside two
// directories.
TEST_F(CloserSeparatorTest, KeysPutAtAndAboveFFFFAfterALeafBeginningWithACloser) {
  struct Shape {
    const char* what;
    std::vector<Bytes> dir;
  };
  const Shape shapes[] = {
      {"directory d", {{'d'}}},
      {"a 62-byte directory key", {Bytes(62, 'k')}},
      {"inside two directories", {{'A'}, {'B'}, {'d'}}},
  };
  const std::vector<Bytes> puts = {{0xFF, 0xFF}, {0xFF, 0xFF, 0x01}, {0xFF, 0xFF, 0xFF}};
  int n = 0;
  for (const Shape& shape : shapes) {
    const EngineId id = Create("leaf" + std::to_string(n++));
    Bytes after = shape.dir.back();
    after.push_back('z');
    const int32_t x = LeafBeginningWithCloser(id, shape.dir, after);
    ASSERT_NE(x, 0) << shape.what;
    ASSERT_EQ(Node(id, x)->Data()[Node(id, x)->first - 1], 0xC0) << shape.what;
    EXPECT_EQ(PathsNaming(id, x), Paths{In(shape.dir, {0xFF, 0xFF})}) << shape.what;
    ExpectSound(id, shape.what);
    for (const Bytes& key : puts) {
      PutRaw(id, PathOf(In(shape.dir, key)), Bytes(20, key.back()));
      Bytes above = key;
      above.push_back(0x00);
      EXPECT_EQ(PathsNaming(id, x), Paths{In(shape.dir, above)}) << shape.what;
      ExpectSound(id, shape.what);
    }
    PutRaw(id, PathOf(In(shape.dir, Bytes(63, 0xFF))), Bytes(20, 0x63));
    BlockBuffer* leaf = Node(id, x);
    EXPECT_EQ(leaf->Data()[leaf->first - 1], 63) << shape.what << ": the entry moved in";
    EXPECT_EQ(PathsNaming(id, x), Paths{In(shape.dir, Bytes(63, 0xFF))}) << shape.what;
    ExpectSound(id, shape.what);
    Bytes value;
    for (const Bytes& key : puts) {
      EXPECT_TRUE(Get(id, PathOf(In(shape.dir, key)), &value) && value == Bytes(20, key.back()))
          << shape.what;
    }
    EXPECT_TRUE(Get(id, PathOf(In(shape.dir, Bytes(63, 0xFF))), &value) && value == Bytes(20, 0x63))
        << shape.what;
    EXPECT_TRUE(Get(id, PathOf(In(shape.dir, {'a'})), &value)) << shape.what;

    ASSERT_TRUE(LocalDelete(id, PathOf({shape.dir.front()}).data())) << shape.what;
    ExpectSound(id, shape.what);
    EXPECT_FALSE(Get(id, PathOf(In(shape.dir, {0xFF, 0xFF})), &value)) << shape.what;
    EXPECT_EQ(LocalCompress(id), kNoErr) << shape.what;
    ExpectSound(id, shape.what);
    LocalFreeId(id);
  }
}

// The last leaf beginning with the closer of the top level: entered under FF FF, and just
// above a top-level key at or above FF FF put later.
TEST_F(CloserSeparatorTest, TheTopLevelsCloser) {
  const EngineId id = Create("top");
  PutRaw(id, Path({{'a'}}), Bytes(900, 1));
  PutRaw(id, Path({{'b'}}), Bytes(300, 2));
  // One byte more than the leaf has room for: the split leaves the closer alone.
  const int32_t leaf = LeafOf(id, Path({{'b'}}));
  const int32_t room = kBlockDataSize - Node(id, leaf)->used;
  PutRaw(id, Path({{'c'}}), Bytes(static_cast<size_t>(room - 4), 3));
  const int32_t x = Node(id, leaf)->next;
  ASSERT_NE(x, 0);
  ASSERT_EQ(Node(id, x)->used, 1);
  EXPECT_EQ(PathsNaming(id, x), (Paths{{{0xFF, 0xFF}}}));
  ExpectSound(id, "top level");
  ASSERT_TRUE(LocalDelete(id, Path({{'c'}}).data()));
  PutRaw(id, Path({{0xFF, 0xFF, 0x05}}), Bytes(2, 5));
  EXPECT_EQ(PathsNaming(id, x), (Paths{{{0xFF, 0xFF, 0x05, 0x00}}}));
  ExpectSound(id, "top level, FF FF 05 put");
  Bytes value;
  EXPECT_TRUE(Get(id, Path({{0xFF, 0xFF, 0x05}}), &value) && value == Bytes(2, 5));
  LocalFreeId(id);
}

// A directory whose path is 125 bytes: FF FF after it would make a separator of 128 bytes,
// longer than a key path may be. The leaf that begins with its closer takes the left leaf's
// last entry instead and is entered under that entry's path; a leaf of nothing but the
// closer goes to the end of the left leaf.
TEST_F(CloserSeparatorTest, APathNearThe127ByteLimit) {
  const std::vector<Bytes> dir = {Bytes(61, 'A'), Bytes(60, 'B'), {'d'}};  // 62 + 61 + 2 bytes
  {
    const EngineId id = Create("long");
    PutRaw(id, PathOf(In(dir, {'a'})), Bytes(600, 1));
    PutRaw(id, PathOf(In(dir, {'b'})), Bytes(350, 2));
    PutRaw(id, PathOf({dir[0], dir[1], {'e'}}), Bytes(50, 3));
    const int32_t x = LeafOf(id, PathOf(In(dir, {'b'})));
    ASSERT_TRUE(LocalDelete(id, PathOf(In(dir, {'b'})).data()));
    EXPECT_EQ(PathsNaming(id, x), Paths{In(dir, {'a'})}) << "the entry a moved in";
    ExpectSound(id, "a leaf beginning with the closer");
    Bytes value;
    EXPECT_TRUE(Get(id, PathOf(In(dir, {'a'})), &value) && value == Bytes(600, 1));
    EXPECT_TRUE(Get(id, PathOf({dir[0], dir[1], {'e'}}), &value) && value == Bytes(50, 3));
    ASSERT_TRUE(LocalDelete(id, PathOf({dir[0]}).data()));
    ExpectSound(id, "the directories deleted");
    LocalFreeId(id);
  }
  {
    const EngineId id = Create("long-closers");
    PutRaw(id, PathOf(In(dir, {'a'})), Bytes(600, 1));
    PutRaw(id, PathOf(In(dir, {'b'})), Bytes(350, 2));
    const int32_t x = LeafOf(id, PathOf(In(dir, {'b'})));
    ASSERT_TRUE(LocalDelete(id, PathOf(In(dir, {'b'})).data()));
    EXPECT_EQ(Node(id, x)->level, -1) << "the closers folded into the left leaf";
    ExpectSound(id, "a leaf of nothing but closers");
    LocalFreeId(id);
  }
}

// An index node of level 1 that begins with the closer of d (its left sibling ends with the
// separator of a leaf in d), entered under d/FF FF; when its left sibling comes to end with
// d/FF FF itself (the separator of a leaf that begins with d's closer), just above it. Keys
// at and above FF FF put into d then enter new leaves, whose separators land at the end of
// the left index node, and the index node is entered anew one level up each time.
TEST_F(CloserSeparatorTest, AnIndexNodeBeginningWithACloser) {
  struct Shape {
    const char* what;
    bool zDeleted;  // the leaf holding d's closer begins with it: left sibling ends FF FF
    Bytes expected;
    bool enteredOutside;  // then entered as an earlier version did, and compacted
  };
  const Shape shapes[] = {
      {"left index node ending inside d", false, {0xFF, 0xFF}, false},
      {"left index node ending with d/FF FF", true, {0xFF, 0xFF, 0x00}, false},
      {"entered outside d, then compacted", false, {0xFF, 0xFF}, true},
  };
  int n = 0;
  for (const Shape& shape : shapes) {
    const EngineId id = Create("index" + std::to_string(n++));
    char key[16];
    for (int i = 0; i < 250; ++i) {
      std::snprintf(key, sizeof key, "k%03d", i);
      PutRaw(id, Path({{'d'}, Bytes(key, key + 4)}), Bytes(i == 249 ? 400 : 900, 1));
    }
    PutRaw(id, Path({{'d'}, {'z'}}), Bytes(500, 2));
    PutRaw(id, Path({{'e'}}), Bytes(900, 3));
    // Leaves of d go from the end until the index node holding d's closer holds one
    // separator of d before it, that of the leaf that holds the closer.
    auto closerNodeShape = [&]() {
      OpenFileRecord* file = LocalGetFilePtr(id);
      for (uint32_t b = 3; b <= file->blockLimit; ++b) {
        BlockBuffer* node = Node(id, static_cast<int32_t>(b));
        if (node->level != 1 || node->first != 3 || node->Data()[0] != 0xC1 ||
            node->Data()[1] != 'd') {
          continue;
        }
        EntryShape e{};
        if (DecodeEntry(node->Data(), node->used, node->first, &e) && e.kind == kKindData &&
            e.end <= node->used && node->Data()[e.end - 1] == 0xC0) {
          return static_cast<int32_t>(b);
        }
      }
      return 0;
    };
    int32_t x1 = 0;
    for (int i = 248; i >= 0 && (x1 = closerNodeShape()) == 0; --i) {
      std::snprintf(key, sizeof key, "k%03d", i);
      ASSERT_TRUE(LocalDelete(id, Path({{'d'}, Bytes(key, key + 4)}).data()));
    }
    ASSERT_NE(x1, 0) << shape.what;
    ASSERT_TRUE(LocalDelete(id, Path({{'d'}, Bytes{'k', '2', '4', '9'}}).data()));
    if (shape.zDeleted) {
      ASSERT_TRUE(LocalDelete(id, Path({{'d'}, {'z'}}).data()));
    }
    ASSERT_EQ(Node(id, x1)->Data()[Node(id, x1)->first - 1], 0xC0) << shape.what;
    EXPECT_EQ(PathsNaming(id, x1), (Paths{{{'d'}, shape.expected}})) << shape.what;
    ExpectSound(id, shape.what);
    if (shape.enteredOutside) {
      // As an earlier version entered it: under d 00 in the root, outside d. The check
      // reports that; a compaction enters it inside d again.
      OpenFileRecord* file = LocalGetFilePtr(id);
      ASSERT_TRUE(RemoveSeparator(file, x1));
      Bytes path = Path({{'d', 0x00}});
      Cursor cursor = MakeCursor(file);
      ComponentReader reader{};
      ASSERT_TRUE(EnterBlock(&cursor, 1, 1));
      ASSERT_EQ(SearchTree(2, &cursor, path.data(), &reader), 0);
      const uint8_t value[5] = {4, 0, 0, static_cast<uint8_t>(x1 >> 8), static_cast<uint8_t>(x1)};
      cursor.isLong = 0;
      cursor.end = cursor.start;
      ASSERT_TRUE(BuildEntry(&cursor, &reader, EntryValue{value, 0}));
      EXPECT_EQ(PathsNaming(id, x1), (Paths{{{'d', 0x00}}}));
      std::string findings;
      EXPECT_EQ(Findings(id, &findings), 1) << findings;
      EXPECT_NE(findings.find("lies outside the directory"), std::string::npos) << findings;
      EXPECT_EQ(LocalCompress(id), kNoErr);
      EXPECT_EQ(PathsNaming(id, x1), (Paths{{{'d'}, shape.expected}})) << shape.what;
      ExpectSound(id, std::string(shape.what) + ", compacted");
    }
    if (!shape.zDeleted) {
      // One level up: each key enters a leaf of its own, whose separator lands at the end of
      // the index node left of x1.
      const std::vector<Bytes> puts = {
          {0xFF, 0xFF}, {0xFF, 0xFF, 0x01}, {0xFF, 0xFF, 0xFF}, Bytes(63, 0xFF)};
      const Paths expected[] = {{{{'d'}, {0xFF, 0xFF, 0x00}}},
                                {{{'d'}, {0xFF, 0xFF, 0x01, 0x00}}},
                                {{{'d'}, {0xFF, 0xFF, 0xFF, 0x00}}},
                                {{{'d'}, Bytes(63, 0xFF)}}};
      for (size_t i = 0; i < puts.size(); ++i) {
        PutRaw(id, Path({{'d'}, puts[i]}), Bytes(900, static_cast<uint8_t>(i + 5)));
        EXPECT_EQ(PathsNaming(id, x1), expected[i]) << shape.what << " put " << i;
        ExpectSound(id, shape.what);
      }
      Bytes value;
      for (size_t i = 0; i < puts.size(); ++i) {
        EXPECT_TRUE(Get(id, Path({{'d'}, puts[i]}), &value) &&
                    value == Bytes(900, static_cast<uint8_t>(i + 5)))
            << shape.what << " key " << i;
      }
    }
    Bytes value;
    EXPECT_TRUE(Get(id, Path({{'d'}, Bytes{'k', '0', '0', '0'}}), &value));
    ASSERT_TRUE(LocalDelete(id, Path({{'d'}}).data()));
    ExpectSound(id, std::string(shape.what) + ", d deleted");
    EXPECT_TRUE(Get(id, Path({{'e'}}), &value) && value == Bytes(900, 3)) << shape.what;
    EXPECT_EQ(LocalCompress(id), kNoErr) << shape.what;
    ExpectSound(id, std::string(shape.what) + ", compacted");
    LocalFreeId(id);
  }
}

// The smallest case that an earlier version of the engine entered outside the directory: four
// values in A/B, the last leaf beginning with the closer of A.
TEST_F(CloserSeparatorTest, FourPutsInANewFile) {
  const EngineId id = Create("four");
  const ScriptOutcome outcome = RunScript(id, kCloserSeparator4Puts);
  ASSERT_EQ(outcome.line, 0) << outcome.error;
  const int32_t x = CloserFirstNode(id, 0);
  ASSERT_NE(x, 0);
  // The last leaf holds the closers of A and the top level: B closes at the end of the leaf
  // before it.
  EXPECT_EQ(PathsNaming(id, x), (Paths{{{'A'}, {0xFF, 0xFF}}}));
  ExpectSound(id, "four puts");
  LocalFreeId(id);
}

}  // namespace
