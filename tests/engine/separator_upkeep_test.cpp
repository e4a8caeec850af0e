// Separators kept right while directories go and nodes are entered anew: every node that
// survives a change is named by exactly one separator of the level above, and no level holds
// two entries under one key.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/id_table.h"
#include "engine/node_format.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

class SeparatorUpkeepTest : public EngineTest {
 protected:
  static BlockBuffer* Node(EngineId id, int32_t n) { return GetBlock(LocalGetFilePtr(id), n); }
  static void PutRaw(EngineId id, const Bytes& path, const Bytes& value) {
    const int32_t length = static_cast<int32_t>(value.size());
    LocalPut(id, path.data(), value.data(), &length);
  }
  static void BigPut(EngineId id, const Bytes& path, const Bytes& value) {
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.id = id;
    request.keyPath = path.data();
    request.forceChunks = 1;
    request.trySingle = 1;
    request.exactSize = 1;
    request.length = static_cast<int32_t>(value.size());
    request.memory = MemAlloc(static_cast<uint32_t>(value.size()));
    std::memcpy(MemLock(request.memory), value.data(), value.size());
    MemUnlock(request.memory);
    LocalBigPut(&request);
    MemFree(request.memory);
  }
  // The leaf that holds the entry under `path` (0 when there is none).
  static int32_t LeafOf(EngineId id, const Bytes& path) {
    Bytes value;
    return Get(id, path, &value) ? static_cast<int32_t>(IdEntryOf(id)->currentBlock) : 0;
  }
  static bool Get(EngineId id, const Bytes& path, Bytes* value) {
    uint8_t buffer[1100];
    int32_t length = 0;
    if (!LocalGet(id, path.data(), buffer, &length)) {
      return false;
    }
    value->assign(buffer, buffer + length);
    return true;
  }
  static int32_t Findings(EngineId id, std::string* text) {
    text->clear();
    return CheckDatabaseStructure(
        id, [](void* c, const char* t) { *static_cast<std::string*>(c) += std::string(t) + "\n"; },
        text, nullptr);
  }

  // An entry of an index level: its path (the keys of the directories around it, then its
  // own) and, for a separator, its child (0 for a directory).
  struct Separator {
    std::vector<Bytes> path;
    int32_t child;
  };
  // The own entries of every index level but closers, level by level from the root down,
  // each level in its order along the sibling chain. Read here from the bytes, apart from
  // the check.
  static std::vector<std::vector<Separator>> IndexLevels(EngineId id) {
    std::vector<std::vector<Separator>> levels;
    int32_t leftmost = 1;
    while (Node(id, leftmost)->level > 0) {
      std::vector<Separator>& level = levels.emplace_back();
      for (int32_t b = leftmost; b != 0; b = b == 1 ? 0 : Node(id, b)->next) {
        BlockBuffer* node = Node(id, b);
        std::vector<Bytes> open;
        EntryShape e{};
        for (int32_t p = 1; p <= node->used; p = e.end) {
          if (!DecodeEntry(node->Data(), node->used, p, &e)) {
            ADD_FAILURE() << "block " << b << " cannot be read at " << p;
            return levels;
          }
          uint8_t key[64];
          CopyEntryKey(node->Data(), e, key);
          if (e.kind == kKindOpener) {
            if (p >= node->first) {
              Separator d{open, 0};
              d.path.emplace_back(key + 1, key + 1 + key[0]);
              level.push_back(d);
            }
            open.emplace_back(key + 1, key + 1 + key[0]);
          } else if (e.kind == kKindCloser) {
            if (!open.empty()) {
              open.pop_back();
            }
          } else if (p >= node->first) {
            Separator s{open, ReadChildNumber(node->Data(), e.valuePosition)};
            s.path.emplace_back(key + 1, key + 1 + key[0]);
            level.push_back(s);
          }
        }
      }
      leftmost = level.front().child;  // the empty key, the level's first separator
    }
    return levels;
  }
  // Whether some index level holds two entries under one path (or out of order).
  static bool SomeLevelRepeatsAPath(EngineId id) {
    for (const std::vector<Separator>& level : IndexLevels(id)) {
      for (size_t i = 1; i < level.size(); ++i) {
        if (!(level[i - 1].path < level[i].path)) {
          return true;
        }
      }
    }
    return false;
  }
  // The paths naming block b in the level above it.
  static std::vector<std::vector<Bytes>> PathsNaming(EngineId id, int32_t b) {
    std::vector<std::vector<Bytes>> paths;
    for (const std::vector<Separator>& level : IndexLevels(id)) {
      for (const Separator& s : level) {
        if (s.child == b) {
          paths.push_back(s.path);
        }
      }
    }
    return paths;
  }
};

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

// A node that begins with the closer of d is entered just after d: under the key d 00 in
// the directory around d, which lies above every key inside d (also the one of 63 FF bytes,
// the path such nodes were entered under before) and below every key after d. Deleting d
// then takes that entry along although it lies outside d.
TEST_F(SeparatorUpkeepTest, ANodeBeginningWithACloserIsEnteredJustAfterTheDirectory) {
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
    PutRaw(id, Path({{'d'}, Bytes(63, 0xFF)}), Bytes(80, 2));  // goes to the left leaf now
  }
  BlockBuffer* leaf = Node(id, last);
  ASSERT_EQ(leaf->Data()[leaf->first - 1], 0xC0);
  EXPECT_EQ(PathsNaming(id, last), (std::vector<std::vector<Bytes>>{{Bytes{'d', 0x00}}}));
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

// The decision where the key just after the closed directory names a directory of the level
// above (the directory k 00 follows k and spans leaves): a data entry cannot take that key,
// and the node is entered under the greatest key inside k, as a node beginning with a closer
// always was.
TEST_F(SeparatorUpkeepTest, TheGreatestKeyInsideServesWhenTheKeyAfterIsADirectoryAbove) {
  const EngineId id = Create("after");
  PutRaw(id, Path({{'k'}, {'a'}}), Bytes(600, 1));
  PutRaw(id, Path({{'k'}, {'b'}}), Bytes(400, 2));
  PutRaw(id, Path({{'k', 0x00}, {'x'}}), Bytes(100, 3));
  PutRaw(id, Path({{'k', 0x00}, {'y'}}), Bytes(500, 4));  // k 00 goes on in the next leaf
  const int32_t leaf = LeafOf(id, Path({{'k'}, {'b'}}));
  ASSERT_TRUE(LocalDelete(id, Path({{'k'}, {'b'}}).data()));
  BlockBuffer* node = Node(id, leaf);
  ASSERT_EQ(node->Data()[node->first - 1], 0xC0);
  EXPECT_EQ(PathsNaming(id, leaf), (std::vector<std::vector<Bytes>>{{{'k'}, Bytes(63, 0xFF)}}));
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
// with the opener of c/00/00; left with nothing but the closer of k, it needs the key k 00,
// with which its right sibling begins; the last leaf holding nothing but the top level's
// closer needs the key of 63 FF bytes as its left sibling does, which comes to begin with
// that key. The keyless one is folded into the other and freed.
TEST_F(SeparatorUpkeepTest, ANodeWithoutAKeyOfItsOwnIsFoldedIntoItsNeighbour) {
  struct Case {
    const char* what;
    Bytes deleted;
    int32_t (*make)(EngineId id);  // gives the leaf the deletion leaves without a key
  };
  const Case cases[] = {
      {"only an opener left", Path({{'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'a'}}), Bytes(700, 1));
         PutRaw(id, Path({{'b'}}), Bytes(550, 2));
         PutRaw(id, Path({{'c'}, {0x01}}), Bytes(400, 3));
         PutRaw(id, Path({{'c'}, {0x00}}), Bytes(50, 4));  // splits just after the opener c
         return LeafOf(id, Path({{'b'}}));
       }},
      {"only two openers left, the path a directory above", Path({{'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'a'}}), Bytes(700, 1));
         PutRaw(id, Path({{'b'}}), Bytes(597, 2));
         PutRaw(id, Path({{'c'}, {0x00}, {0x01}}), Bytes(400, 3));  // one byte of room left
         PutRaw(id, Path({{'c'}, {0x00}, {0x00}, {0x05}}), Bytes(50, 4));
         return LeafOf(id, Path({{'b'}}));
       }},
      {"only a closer left", Path({{'k'}, {'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'k'}, {'a'}}), Bytes(600, 1));
         PutRaw(id, Path({{'k'}, {'b'}}), Bytes(500, 2));
         PutRaw(id, Path({{'k', 0x00}}), Bytes(500, 3));
         return LeafOf(id, Path({{'k'}, {'b'}}));
       }},
      {"only the top level's closer left", Path({{'b'}}),
       [](EngineId id) {
         PutRaw(id, Path({{'a'}}), Bytes(900, 1));
         PutRaw(id, Path({{'b'}}), Bytes(300, 2));
         // One byte more than the leaf has room for: the split leaves the closer alone.
         const int32_t leaf = LeafOf(id, Path({{'b'}}));
         const int32_t room = kBlockDataSize - Node(id, leaf)->used;
         PutRaw(id, Path({Bytes(63, 0xFF)}), Bytes(static_cast<size_t>(room - 66), 3));
         return Node(id, leaf)->next;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const EngineId id = Create("keyless" + std::to_string(n++));
    const int32_t keyless = c.make(id);
    ASSERT_NE(keyless, 0) << c.what;
    ASSERT_TRUE(LocalDelete(id, c.deleted.data())) << c.what;
    EXPECT_FALSE(LocalIsDamaged(id)) << c.what;
    EXPECT_EQ(Node(id, keyless)->level, -1) << c.what;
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
