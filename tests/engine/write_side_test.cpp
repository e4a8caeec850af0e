// The write side on real files: entry bytes, in-place replacement, splits with context
// prefixes, the block limit, deletion across nodes, big values, serial keys, copies,
// compaction and verification, deep trees, and damaged files being updated.
#include <cstring>
#include <random>
#include <string>

#include "engine/cache/block_cache.h"
#include "engine/engine_failure.h"
#include "engine/id_table.h"
#include "engine/structure_check.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/tree_write.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

// Gives the tests the engine's own view of an open file beside the Local calls. The tests rely on
// a fixed layout: block 1 is the root, its next field holds the highest block in use and its prev
// field the head of the free list (0 when there is none), and block 2 is the leftmost leaf.
class WriteSideTest : public EngineTest {
 protected:
  static OpenFileRecord* File(EngineId id) { return LocalGetFilePtr(id); }
  static BlockBuffer* Node(EngineId id, int32_t n) { return GetBlock(File(id), n); }
  // The bytes of leaf 2 after the version entry (positions 17 .. used).
  static Bytes LeafAfterVersion(EngineId id) {
    // Positions in a block count from 1, so position 17 is Data()[16], and used is the position of
    // the last byte taken, which makes Data() + used the end of the range.
    BlockBuffer* b = Node(id, 2);
    return Bytes(b->Data() + 16, b->Data() + b->used);
  }
  // The number is padded with zeros to 17 digits, so byte order equals numeric order and ascending
  // i gives ascending keys. The text always has 3 + 17 = 20 characters for the numbers used here,
  // and the array has room for the closing zero as well.
  static Bytes Key(int i) {
    char text[24];
    std::snprintf(text, sizeof text, "key%017d", i);  // 20 bytes
    return Bytes(text, text + 20);
  }
};

// The bytes one put leaves after the version entry (its closer of the top level follows).
TEST_F(WriteSideTest, EntriesAreWrittenInTheirExactForm) {
  struct Case {
    const char* what;
    Bytes path;
    Bytes value;
    // Chooses the way in: true puts the value through PutRaw, false through LocalPut with the
    // length as the first byte of the value.
    bool raw;
    Bytes stored;
  };
  Bytes big(300, 0x5A);
  // A value longer than one length byte can tell takes the long form: FF, then the key's length
  // and the key (01 4B), then the value's length in two bytes, high byte first. Here 01 2C is 1 *
  // 256 + 44 = 300.
  Bytes bigStored{0xFF, 0x01, 0x4B, 0x01, 0x2C};
  bigStored.insert(bigStored.end(), big.begin(), big.end());
  // The expected bytes show the forms. A one-byte key up to 3F is folded into the first byte, so
  // 05 becomes 40 + 05 = 45; 41 does not fit and is written as length 01 and key 41. 81 marks an
  // empty value under a one-byte key. C1 'a' opens a directory and C0 closes one, so the two
  // directories made on the way end in two closers.
  const Case cases[] = {
      {"one-byte key up to 3F", Path({{0x05}}), {0x61, 0x62}, false, {0x45, 0x02, 0x61, 0x62}},
      {"one-byte key above 3F", Path({{0x41}}), {0x61, 0x62}, true, {0x01, 0x41, 0x02, 0x61, 0x62}},
      {"empty value", Path({{0x05}}), {}, true, {0x81, 0x05}},
      {"value of 300 bytes", Path({{0x4B}}), big, true, bigStored},
      {"directories made on the way",
       Path({{'a'}, {'b'}, {'c'}}),
       {0x01},
       true,
       {0xC1, 'a', 0xC1, 'b', 0x01, 'c', 0x01, 0x01, 0xC0, 0xC0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const EngineId id = Create("exact" + std::to_string(n++));
    if (c.raw) {
      PutRaw(id, c.path, c.value);
    } else {
      // One byte holds the length, so this way in suits values of at most 255 bytes; the only case
      // that uses it has 2.
      Bytes counted{static_cast<uint8_t>(c.value.size())};
      counted.insert(counted.end(), c.value.begin(), c.value.end());
      LocalPut(id, c.path.data(), counted.data(), nullptr);
    }
    // The table leaves out the closer of the top level, which every leaf here ends with, so it is
    // added once for all cases.
    Bytes expected = c.stored;
    expected.push_back(0xC0);
    EXPECT_EQ(LeafAfterVersion(id), expected) << c.what;
    LocalFreeId(id);
  }
}

// Each entry takes four bytes, for example 42 02 02 02 for key 02 with value 02 02. An equal
// length may touch only the two value bytes; a third value byte changes the length byte to 3 and
// moves what follows, while the order of keys stays 01, 02, 03.
TEST_F(WriteSideTest, SameLengthReplacesInPlaceOtherLengthReinsertsAtTheSamePlace) {
  const EngineId id = Create("replace");
  PutRaw(id, Path({{0x01}}), {1, 1});
  PutRaw(id, Path({{0x02}}), {2, 2});
  PutRaw(id, Path({{0x03}}), {3, 3});
  const Bytes before = LeafAfterVersion(id);
  PutRaw(id, Path({{0x02}}), {9, 9});
  Bytes after = LeafAfterVersion(id);
  ASSERT_EQ(after.size(), before.size());
  int differing = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    differing += after[i] != before[i];
  }
  EXPECT_EQ(differing, 2);
  PutRaw(id, Path({{0x02}}), {7, 7, 7});
  EXPECT_EQ(LeafAfterVersion(id), (Bytes{0x41, 2, 1, 1, 0x42, 3, 7, 7, 7, 0x43, 2, 3, 3, 0xC0}));
  LocalFreeId(id);
}

// Both calls replace whatever stands at the path together with everything below it. PutRaw leaves
// a data entry, so d/x is gone afterwards; LocalPutPtr leaves an empty directory, and its pointer
// has nothing to deliver.
TEST_F(WriteSideTest, DataOverADirectoryAndPutPtrOverAFullDirectory) {
  const EngineId id = Create("dirs");
  PutRaw(id, Path({{'d'}, {'x'}}), {1});
  PutRaw(id, Path({{'d'}, {'y'}}), {2});
  PutRaw(id, Path({{'d'}}), {5});
  Bytes value;
  EXPECT_TRUE(Get(id, Path({{'d'}}), &value));
  EXPECT_EQ(value, Bytes{5});
  EXPECT_FALSE(Get(id, Path({{'d'}, {'x'}}), &value));

  PutRaw(id, Path({{'e'}, {'x'}}), {1});
  EngineId pointer = 0;
  LocalGetNewId(&pointer);
  LocalPutPtr(id, Path({{'e'}}).data(), pointer);
  uint8_t key[80];
  int32_t length = 0;
  uint8_t buffer[1100];
  EXPECT_FALSE(LocalNext(pointer, key, buffer, &length));
  EXPECT_FALSE(Get(id, Path({{'e'}, {'x'}}), &value));
  // An empty directory can still be read as an entry: Get succeeds and delivers no bytes.
  ASSERT_TRUE(Get(id, Path({{'e'}}), &value));
  EXPECT_TRUE(value.empty());
  // A path through a data entry is refused and changes nothing.
  const Bytes leaf = LeafAfterVersion(id);
  PutRaw(id, Path({{'d'}, {'z'}}), {3});
  EXPECT_EQ(LeafAfterVersion(id), leaf);
  EXPECT_EQ(Findings(id), 0);
  LocalFreeId(pointer);
  LocalFreeId(id);
}

TEST_F(WriteSideTest, SplitsCarryTheContextPrefixAndTheRootGrows) {
  const EngineId id = Create("split");
  // An entry takes 1 + 20 + 1 + 40 = 62 bytes, so 40 of them need 2480 bytes and cannot fit in two
  // blocks of 1024. Few enough leaves arise for the root to remain directly above them, at level
  // 1.
  for (int i = 0; i < 40; ++i) {
    PutRaw(id, Path({{'A'}, {'B'}, Key(i)}), Bytes(40, static_cast<uint8_t>(i)));
  }
  BlockBuffer* leaf = Node(id, 2);
  ASSERT_NE(leaf->next, 0);
  BlockBuffer* right = Node(id, leaf->next);
  // A leaf that begins inside directories repeats their openers ahead of its own entries. Two
  // openers of two bytes fill positions 1 to 4, so the first entry of its own stands at 5.
  EXPECT_EQ(right->first, 5);
  EXPECT_EQ(Bytes(right->Data(), right->Data() + 4), (Bytes{0xC1, 'A', 0xC1, 'B'}));
  EXPECT_EQ(Node(id, 1)->level, 1);
  for (int i = 40; i < 3000; ++i) {
    PutRaw(id, Path({{'A'}, {'B'}, Key(i)}), Bytes(40, static_cast<uint8_t>(i)));
  }
  // 3000 entries of 62 bytes need more than 180 leaves. Their separators no longer fit in the
  // root, which must have moved them down and gained a level.
  EXPECT_GE(Node(id, 1)->level, 2);
  EXPECT_EQ(Node(id, 1)->prev, 0);  // no free blocks
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  Bytes value;
  // Steps of 97 sample keys over the whole range, so that leaves from the first 40 puts and from
  // the later ones are both read.
  for (int i = 0; i < 3000; i += 97) {
    ASSERT_TRUE(Get(id, Path({{'A'}, {'B'}, Key(i)}), &value)) << i;
    EXPECT_EQ(value, Bytes(40, static_cast<uint8_t>(i)));
  }
  LocalFreeId(id);
}

TEST_F(WriteSideTest, NoBlockBeyondTheLimitIsAllocated) {
  const EngineId id = Create("limit");
  OpenFileRecord* file = File(id);
  // The file as long as its highest block needs (sparse), so that the root's claim holds.
  ASSERT_EQ(SetFileLength(file, (static_cast<uint32_t>(kHighestBlock) + 2) * 1024), kNoErr);
  BlockBuffer* root = Node(id, 1);
  // With the free list empty, a new block can only come from raising the root's next field.
  // Setting it to the limit takes that way off too, without filling a file of that size.
  root->next = kHighestBlock;
  MarkDirty(root);
  EXPECT_EQ(AllocateNode(file), 0);
  EXPECT_TRUE(FailureWasTold(kHookNoBlock));
  // The refused allocation must not have moved the mark: a root that claimed a block beyond the
  // limit would describe a file that cannot exist.
  root = Node(id, 1);
  EXPECT_EQ(root->next, kHighestBlock);
  root->next = 2;
  MarkDirty(root);
  // A put that would need blocks when none can be had is refused before it changes anything.
  for (int i = 0; i < 20; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(40, 1));
  }
  root = Node(id, 1);
  root->next = kHighestBlock;
  MarkDirty(root);
  const Bytes leaf = LeafAfterVersion(id);
  PutRaw(id, Path({Key(99)}), Bytes(40, 1));
  EXPECT_EQ(LeafAfterVersion(id), leaf);
  EXPECT_FALSE(LocalIsDamaged(id));
  root = Node(id, 1);
  root->next = 2;
  MarkDirty(root);
  LocalFreeId(id);
}

TEST_F(WriteSideTest, DeletionFreesNodesAndReleasesSpanningDirectoriesAsOneRun) {
  const EngineId id = Create("delete");
  PutRaw(id, Path({{'a'}}), {1});
  // Each entry takes 82 bytes, so a block holds at most 12 and the directory spreads over at least
  // 34 leaves. Deleting it therefore has to free whole nodes, not only cut bytes out of one leaf.
  for (int i = 0; i < 400; ++i) {
    PutRaw(id, Path({{'m'}, Key(i)}), Bytes(60, 2));
  }
  PutRaw(id, Path({{'z'}}), {3});
  // Deleting a path that was never put reports false; the checks further down would show any harm
  // to the tree.
  EXPECT_FALSE(LocalDelete(id, Path({{'q'}}).data()));
  // A watched position after the directory survives its deletion.
  EngineId after = 0;
  LocalGetNewId(&after);
  Bytes value;
  ASSERT_TRUE(Get(id, Path({{'z'}}), &value));
  LocalCopyPtr(id, after);
  const int32_t highest = Node(id, 1)->next;
  ASSERT_TRUE(LocalDelete(id, Path({{'m'}}).data()));
  EXPECT_FALSE(Get(id, Path({{'m'}, Key(5)}), &value));
  EXPECT_TRUE(Get(id, Path({{'z'}}), &value));
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  StructureCheckStats stats;
  EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, &stats), 0);
  EXPECT_GT(stats.freeBlocks, 20);
  // Deletion puts blocks on the free list and does not lower the highest block. Only the
  // LocalCompress below makes the file shorter.
  EXPECT_EQ(stats.highestBlock, highest);
  // LocalNext from the entry before the directory delivers the entry after it.
  ASSERT_TRUE(Get(id, Path({{'a'}}), &value));
  uint8_t key[80];
  int32_t length = 0;
  uint8_t buffer[1100];
  ASSERT_TRUE(LocalNext(id, key, buffer, &length));
  EXPECT_EQ(key[2], 'z');
  EXPECT_EQ(LocalCompress(id), kNoErr);
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  EXPECT_LT(Node(id, 1)->next, highest);
  LocalFreeId(after);
  LocalFreeId(id);
}

// Every entry takes 122 bytes, so a leaf holds at most 8 and 60 entries give at least 8 leaves.
// The leaves used here therefore have neighbours on both sides.
TEST_F(WriteSideTest, EmptiedNodeIsFreedAndItsIdsContinueRight) {
  const EngineId id = Create("empty");
  for (int i = 0; i < 60; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(100, 1));
  }
  BlockBuffer* leaf = Node(id, 2);
  const int32_t second = leaf->next;
  ASSERT_NE(second, 0);
  const int32_t third = Node(id, second)->next;
  ASSERT_NE(third, 0);
  // Every entry of the second leaf goes; an id standing on its last one follows.
  std::vector<int> inSecond;
  Bytes value;
  int firstOfThird = -1;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(Get(id, Path({Key(i)}), &value));
    // A successful Get leaves the id standing on the entry, so its currentBlock tells which leaf
    // holds the key. This finds the split points without assuming where the engine puts them.
    const IdEntry* e = IdEntryOf(id);
    if (static_cast<int32_t>(e->currentBlock) == second) {
      inSecond.push_back(i);
    } else if (static_cast<int32_t>(e->currentBlock) == third && firstOfThird < 0) {
      firstOfThird = i;
    }
  }
  ASSERT_FALSE(inSecond.empty());
  EngineId watcher = 0;
  LocalGetNewId(&watcher);
  ASSERT_TRUE(Get(id, Path({Key(inSecond.back())}), &value));
  // The position is copied because id itself moves with the calls that follow; watcher has to stay
  // on the last entry until that entry is deleted.
  LocalCopyPtr(id, watcher);
  for (int i : inSecond) {
    ASSERT_TRUE(LocalDelete(id, Path({Key(i)}).data()));
  }
  EXPECT_EQ(Node(id, 1)->prev, second);  // on the free list
  EXPECT_EQ(Node(id, 2)->next, third);
  EXPECT_EQ(static_cast<int32_t>(IdEntryOf(watcher)->currentBlock), third);
  uint8_t key[80];
  int32_t length = 0;
  uint8_t buffer[1100];
  ASSERT_TRUE(LocalNext(watcher, key, buffer, &length));
  // LocalNext delivers the key as a path: the key's length in byte 1 and its bytes from byte 2.
  // Getting the first key of the third leaf, not its second, shows that the moved id stands before
  // that leaf's entries.
  EXPECT_EQ(Bytes(key + 2, key + 2 + key[1]), Key(firstOfThird));
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  LocalFreeId(watcher);
  LocalFreeId(id);
}

TEST_F(WriteSideTest, BigValuesChunkReplaceAndReadBack) {
  const EngineId id = Create("big");
  // The request carries the value in a memory handle that this side allocates, fills while locked,
  // and frees after the put. The handle has to be unlocked before LocalBigPut and stay allocated
  // until it returns.
  auto put = [&](const Bytes& path, const Bytes& bytes, bool force) {
    BigValueRequest r;
    r.kind = kBigGlobalBlock;
    r.id = id;
    r.keyPath = path.data();
    r.forceChunks = force ? 1 : 0;
    r.length = static_cast<int32_t>(bytes.size());
    r.memory = MemAlloc(static_cast<uint32_t>(bytes.size()));
    std::memcpy(MemLock(r.memory), bytes.data(), bytes.size());
    MemUnlock(r.memory);
    LocalBigPut(&r);
    MemFree(r.memory);
  };
  // Reads a big value whole, from byte skip on. trySingle is set so that values stored as one
  // plain entry are found too. The handle in the request is released here once its bytes are
  // copied out.
  auto get = [&](const Bytes& path, int16_t skip, Bytes* out) {
    BigValueRequest r;
    r.kind = kBigGlobalBlock;
    r.id = id;
    r.keyPath = path.data();
    r.trySingle = 1;
    r.skip = skip;
    const bool ok = LocalBigGet(&r);
    out->clear();
    if (ok && r.length > 0) {
      const auto* a = static_cast<const uint8_t*>(MemLock(r.memory));
      out->assign(a, a + r.length);
      MemUnlock(r.memory);
    }
    MemFree(r.memory);
    // A length of 0 counts as success with an empty result. A negative length does not: nothing
    // was copied then, and 0 bytes do not match it.
    return ok && (r.length == static_cast<int32_t>(out->size()));
  };
  // 366 bytes under this one-byte key are the most that still go into a single entry. One byte
  // more, below, turns the entry into a directory of numbered chunks.
  Bytes v366(366, 7);
  put(Path({{'s'}}), v366, false);
  Bytes got;
  ASSERT_TRUE(Get(id, Path({{'s'}}), &got));
  EXPECT_EQ(got, v366);
  Bytes v367(367, 8);
  put(Path({{'t'}}), v367, false);
  ASSERT_TRUE(Get(id, Path({{'t'}, {0x01}}), &got));
  EXPECT_EQ(got.size(), 367u);
  ASSERT_TRUE(Get(id, Path({{'t'}, {0xFF}}), &got));
  // The child FF holds the total length, high byte first: the last two bytes, 01 6F, are 256 + 111
  // = 367.
  EXPECT_EQ(got, (Bytes{0, 0, 0, 1, 0x6F}));
  Bytes v1000(1000);
  for (size_t i = 0; i < v1000.size(); ++i) {
    // The pattern repeats every 256 bytes, which does not divide the chunk size of 491: the second
    // chunk begins with 109 where the first begins with 0. Chunks joined in the wrong order would
    // therefore show.
    v1000[i] = static_cast<uint8_t>(i * 7);
  }
  const Bytes key4 = Path({{'k', 'e', 'y', '4'}});
  put(key4, v1000, false);
  // The chunks are numbered from 1 and each is full except the last: 491 + 491 + 18 = 1000.
  const size_t sizes[] = {491, 491, 18};
  for (uint8_t s = 1; s <= 3; ++s) {
    ASSERT_TRUE(Get(id, Path({{'k', 'e', 'y', '4'}, {s}}), &got));
    EXPECT_EQ(got.size(), sizes[s - 1]);
  }
  ASSERT_TRUE(get(key4, 0, &got));
  EXPECT_EQ(got, v1000);
  // The skip counts bytes of the whole value, so leaving out 3 shortens the result to 997 and
  // takes nothing from the later chunks.
  ASSERT_TRUE(get(key4, 3, &got));
  EXPECT_EQ(got, Bytes(v1000.begin() + 3, v1000.end()));
  ASSERT_TRUE(get(Path({{'s'}}), 0, &got));
  EXPECT_EQ(got, v366);
  EXPECT_FALSE(get(Path({{'n', 'o'}}), 0, &got));
  // A shorter big value replaces the whole directory.
  put(key4, Bytes(10, 1), true);
  // The 10 bytes need only chunk 01. If chunk 02 of the former value were left behind, a later
  // read could join stale bytes to the new ones.
  EXPECT_FALSE(Get(id, Path({{'k', 'e', 'y', '4'}, {0x02}}), &got));
  ASSERT_TRUE(get(key4, 0, &got));
  EXPECT_EQ(got, Bytes(10, 1));
  EXPECT_EQ(Findings(id), 0);
  LocalFreeId(id);
}

TEST_F(WriteSideTest, SerialKeysCountInByteOrder) {
  struct Case {
    Bytes before;
    int16_t delta;
    Bytes after;
  };
  // A key begins with the count of bytes behind it, then the length of its last part, then the
  // number. The number grows by a byte when its range is used up: 7F is followed by 80 00, and BF
  // FF by C0 00 00. The first byte grows at each change of length, so plain byte comparison sorts
  // the keys by number. An empty key starts at 1.
  const Case cases[] = {
      {{0}, 1, {2, 1, 1}},
      {{2, 1, 0x7F}, 1, {3, 2, 0x80, 0x00}},
      {{3, 2, 0xBF, 0xFF}, 1, {4, 3, 0xC0, 0x00, 0x00}},
      {{2, 1, 0x10}, 5, {2, 1, 0x15}},
  };
  for (const Case& c : cases) {
    uint8_t key[10] = {0};
    std::memcpy(key, c.before.data(), c.before.size());
    LocalIncSerNum(key, c.delta);
    // Byte 0 does not count itself, hence the + 1. For 03 02 80 00 that compares four bytes.
    EXPECT_EQ(Bytes(key, key + key[0] + 1), c.after);
  }
}

TEST_F(WriteSideTest, CopiesOfDirectoriesAndMissingSources) {
  const EngineId id = Create("copy");
  PutRaw(id, Path({{'s'}, {'a'}}), {1});
  PutRaw(id, Path({{'s'}, {'d'}, {'b'}}), {2, 2});
  PutRaw(id, Path({{'s'}, {'d'}, {'e'}, {'c'}}), {});
  PutRaw(id, Path({{'t'}}), {9});
  EXPECT_TRUE(LocalMakeCopy(id, Path({{'s'}}).data(), id, Path({{'c'}}).data(), false));
  Bytes got;
  EXPECT_TRUE(Get(id, Path({{'c'}, {'a'}}), &got));
  EXPECT_EQ(got, Bytes{1});
  EXPECT_TRUE(Get(id, Path({{'c'}, {'d'}, {'b'}}), &got));
  EXPECT_EQ(got, (Bytes{2, 2}));
  // The entry has an empty value and lies three directories deep; only its presence shows that the
  // copy went all the way down and did not drop entries without data.
  EXPECT_TRUE(Get(id, Path({{'c'}, {'d'}, {'e'}, {'c'}}), &got));
  // The last argument decides what a missing source does to the destination. With true the
  // destination is deleted, so t disappears; with false it becomes an empty entry, so u appears.
  // Both count as success.
  EXPECT_TRUE(LocalMakeCopy(id, Path({{'x'}}).data(), id, Path({{'t'}}).data(), true));
  EXPECT_FALSE(Get(id, Path({{'t'}}), &got));
  EXPECT_TRUE(LocalMakeCopy(id, Path({{'x'}}).data(), id, Path({{'u'}}).data(), false));
  EXPECT_TRUE(Get(id, Path({{'u'}}), &got));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(Findings(id), 0);
  LocalFreeId(id);
}

// A copy's steps, counted; from the step numbered g_copyStopAt on, the hook asks to stop.
int g_copySteps = 0;
int g_copyStopAt = 0;
// Returns 1 to go on and 0 to stop. The step is counted before the comparison, so with a limit of
// 4 the steps 1 to 3 pass and step 4 is refused.
uint8_t StopCopyAt(ProgressHandle, int32_t) {
  return ++g_copySteps < g_copyStopAt ? 1 : 0;
}

// A stop asked inside a nested directory ends the whole copy as stopped: the copy of
// [s] = {a, d = {b, e}} steps at a, d, b, e, so a stop at e comes inside d, after which the
// outer directory has nothing left to copy and would end as if complete.
TEST_F(WriteSideTest, AStopInsideANestedDirectoryStopsTheWholeCopy) {
  struct Case {
    int stopAt;
    int16_t result;
    bool hasE;
  };
  // The copy has four steps, so 4 stops at its last one, e, and 100 is never reached. The result
  // is 1 for a stopped copy and 0 for a complete one; an entry whose step is refused is not
  // written.
  const Case cases[] = {{4, 1, false}, {100, 0, true}};
  int n = 0;
  for (const Case& c : cases) {
    const EngineId id = Create("copystop" + std::to_string(n++));
    PutRaw(id, Path({{'s'}, {'a'}}), {1});
    PutRaw(id, Path({{'s'}, {'d'}, {'b'}}), {2});
    PutRaw(id, Path({{'s'}, {'d'}, {'e'}}), {3});
    EngineId source = 0;
    EngineId destination = 0;
    LocalGetNewId(&source);
    LocalGetNewId(&destination);
    ASSERT_TRUE(LocalGetPtr(id, Path({{'s'}}).data(), source));
    // Makes the empty directory c and leaves destination standing on it, as the copy needs a
    // pointer to write below.
    LocalPutPtr(id, Path({{'c'}}).data(), destination);
    ProgressHooks hooks{};
    hooks.step = StopCopyAt;
    // Both counters are globals and have to be set for each case; a count left from the case
    // before would shift the step at which the copy stops.
    g_copySteps = 0;
    g_copyStopAt = c.stopAt;
    SetProgressHooks(&hooks);
    const int16_t result = LocalCopyNode(source, destination, true, nullptr);
    // The hooks struct lives only for this pass of the loop, so it is withdrawn before it goes out
    // of scope.
    SetProgressHooks(nullptr);
    EXPECT_EQ(result, c.result) << c.stopAt;
    Bytes got;
    EXPECT_EQ(Get(id, Path({{'c'}, {'d'}, {'e'}}), &got), c.hasE) << c.stopAt;
    LocalFreeId(source);
    LocalFreeId(destination);
    LocalFreeId(id);
  }
}

// Lets three steps through and refuses the rest. The count is static and not reset, so the hook
// serves a single run; a second run in the same process would be stopped at its first step.
uint8_t StopAfterThree(ProgressHandle, int32_t) {
  static int calls = 0;
  return ++calls <= 3 ? 1 : 0;
}

TEST_F(WriteSideTest, SqueezeAndCompressGiveTheSpaceBack) {
  const EngineId id = Create("squeeze");
  EXPECT_EQ(LocalCompress(id), kNoErr);  // nothing free: nothing changes
  for (int i = 0; i < 600; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(60, 3));
  }
  // Two of every three entries go, evenly over the file, so no region keeps full leaves and
  // neighbours can be merged. The keys with i % 3 == 2 remain.
  for (int i = 0; i < 600; i += 3) {
    (void)LocalDelete(id, Path({Key(i)}).data());      // keys put above; the checks follow
    (void)LocalDelete(id, Path({Key(i + 1)}).data());  // keys put above; the checks follow
  }
  StructureCheckStats before;
  EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, &before), 0);
  // The return value is the number of leaves merged away. Each such leaf moves from the tree to
  // the free list, so the leaf count falls and the free count rises by exactly this number.
  const int32_t merged = LocalSqueeze(id);
  EXPECT_GT(merged, 0);
  StructureCheckStats squeezed;
  EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, &squeezed), 0);
  EXPECT_EQ(squeezed.leaves, before.leaves - merged);
  EXPECT_EQ(squeezed.freeBlocks, before.freeBlocks + merged);
  EXPECT_EQ(LocalCompress(id), kNoErr);
  StructureCheckStats compressed;
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, &compressed), 0);
  EXPECT_EQ(compressed.freeBlocks, 0);
  // Compacting gives back every free block, whether it was freed by the deletions or by the merge.
  // With 10 free among 50, for example, the highest block becomes 40.
  EXPECT_EQ(compressed.highestBlock, before.highestBlock - squeezed.freeBlocks);
  EXPECT_EQ(File(id)->blockLimit, static_cast<uint32_t>(compressed.highestBlock));
  Bytes got;
  for (int i = 2; i < 600; i += 3) {
    ASSERT_TRUE(Get(id, Path({Key(i)}), &got)) << i;
  }
  // A cancel during the merge keeps what was merged and counts it.
  for (int i = 0; i < 600; i += 3) {
    (void)LocalDelete(id, Path({Key(i + 2)}).data());  // keys put above; the checks follow
    PutRaw(id, Path({Key(i)}), Bytes(60, 3));
  }
  ProgressHooks hooks{};
  hooks.step = StopAfterThree;
  SetProgressHooks(&hooks);
  const int32_t partial = LocalSqueeze(id);
  SetProgressHooks(nullptr);
  // At most one merge can follow each step the hook allows. The count may be lower, and the file
  // has to pass the full check although the work ended halfway.
  EXPECT_LE(partial, 3);
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  LocalFreeId(id);
}

// Covers the case where the one free block is also the highest, so compacting has no block to move
// and only has to shorten the file.
TEST_F(WriteSideTest, CompressCutsAFreeLastBlock) {
  const EngineId id = Create("last");
  for (int i = 100; i < 130; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(60, 3));
  }
  // Smaller keys split block 2: the newest, highest block sits right of it.
  for (int i = 0; i < 20; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(60, 3));
  }
  const int32_t highest = Node(id, 1)->next;
  Bytes got;
  std::vector<int> inHighest;
  for (int i = 0; i < 130; ++i) {
    // Keys 20 to 99 were never put. Get fails for them, and the id's block is looked at only after
    // a successful Get, so a position left from an earlier key is not counted.
    if (Get(id, Path({Key(i)}), &got) &&
        static_cast<int32_t>(IdEntryOf(id)->currentBlock) == highest) {
      inHighest.push_back(i);
    }
  }
  // Also makes sure that the highest block is a leaf: an index block holds none of these entries
  // and would leave the list empty.
  ASSERT_FALSE(inHighest.empty());
  for (int i : inHighest) {
    ASSERT_TRUE(LocalDelete(id, Path({Key(i)}).data()));
  }
  // The emptied block must be the head of the free list before compacting; otherwise the checks
  // below would not test the cut of the last block.
  ASSERT_EQ(Node(id, 1)->prev, highest);
  EXPECT_EQ(LocalCompress(id), kNoErr);
  EXPECT_EQ(Node(id, 1)->next, highest - 1);
  EXPECT_EQ(Node(id, 1)->prev, 0);
  EXPECT_EQ(File(id)->blockLimit, static_cast<uint32_t>(highest - 1));
  EXPECT_EQ(Findings(id), 0);
  LocalFreeId(id);
}

TEST_F(WriteSideTest, VerifyFindsABadLeafLinkAndLeavesReadOnlyFilesAlone) {
  EngineId id = Create("verify.qb5");
  for (int i = 0; i < 100; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(60, 3));
  }
  for (int i = 0; i < 30; ++i) {
    (void)LocalDelete(id, Path({Key(i)}).data());  // keys put above; the checks follow
  }
  EXPECT_EQ(LocalVerify(id), kNoErr);  // checks, then compacts
  EXPECT_EQ(Node(id, 1)->prev, 0);
  LocalFreeId(id);
  Bytes bytes = ReadBytes("verify.qb5");
  const size_t third = 4 * 1024;  // block 3's header
  // Block n begins at (n + 1) * 1024, so this guarantees that the header of block 2, read next,
  // lies within the file.
  ASSERT_GT(bytes.size(), third + 14);
  // Block 2's right neighbour gets a prev field that does not name block 2.
  const int32_t next2 = (bytes[3 * 1024 + 6] << 24) | (bytes[3 * 1024 + 7] << 16) |
                        (bytes[3 * 1024 + 8] << 8) | bytes[3 * 1024 + 9];
  // Without a right neighbour the value would be 0, and the change below would hit the wrong
  // block.
  ASSERT_GT(next2, 2);
  // Byte 5 of a header is the low byte of prev. A prev of 2 becomes 42 hex, which is 66, while the
  // rest of the block stays as it was.
  bytes[(static_cast<size_t>(next2) + 1) * 1024 + 5] ^= 0x40;
  WriteBytes("verify.qb5", bytes);
  id = Open("verify.qb5", kOpenReadOnly);
  ASSERT_NE(id, 0);
  EXPECT_EQ(LocalVerify(id), kErrDamaged);
  LocalFreeId(id);
  // LocalVerify compacts a sound file that may be written, as above. Here it must report the
  // damage and leave each byte of the file alone.
  EXPECT_EQ(ReadBytes("verify.qb5"), bytes);
}

TEST_F(WriteSideTest, ThreeIndexLevelsStayExact) {
  const EngineId id = Create("deep");
  // The fixed seed gives the same order of keys on every run with one standard library, so a
  // failure can be repeated. The shuffled order makes splits happen all over the tree and not only
  // at its right end.
  std::mt19937 random(7);
  std::vector<int> keys(60000);
  for (int i = 0; i < 60000; ++i) {
    keys[i] = i;
  }
  std::shuffle(keys.begin(), keys.end(), random);
  for (int k : keys) {
    PutRaw(id, Path({Key(k)}), Bytes(50, static_cast<uint8_t>(k)));
  }
  // 60000 entries of 72 bytes, at most 14 to a block, need over 4000 leaves, which is what it
  // takes to get an index of this height.
  EXPECT_GE(Node(id, 1)->level, 3);
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  for (int i = 0; i < 60000; i += 2) {
    ASSERT_TRUE(LocalDelete(id, Path({Key(keys[i])}).data()));
  }
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  LocalSqueeze(id);
  EXPECT_EQ(LocalCompress(id), kNoErr);
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  Bytes got;
  for (int i = 0; i < 60000; i += 37) {
    // Every key at an even place in the shuffled list was deleted. The step of 37 is odd, so the
    // samples alternate between deleted and kept keys.
    EXPECT_EQ(Get(id, Path({Key(keys[i])}), &got), i % 2 == 1) << i;
  }
  LocalFreeId(id);
}

// A node whose first own entries are deleted up to a directory's closer begins with that
// closer. Its separator must lie beyond every key of the directory, also keys that begin
// with FF FF (which sort after the two bytes FF FF).
TEST_F(WriteSideTest, NodesBeginningWithACloserStayBehindEveryKey) {
  const EngineId id = Create("closer");
  // This directory sorts behind d, so entries follow the closer of d.
  for (int i = 0; i < 30; ++i) {
    PutRaw(id, Path({{'e'}, Key(i)}), Bytes(40, 1));
  }
  std::vector<Bytes> keys;
  for (int i = 0; i < 200; ++i) {
    Bytes k = Key(i);
    // Only the first two letters are replaced. The digits behind them still differ, so the keys
    // stay distinct and ascending.
    k[0] = k[1] = 0xFF;
    keys.push_back(k);
    PutRaw(id, Path({{'d'}, k}), Bytes(40, 2));
  }
  // The keys that share a leaf with the directory's closer go.
  Bytes got;
  ASSERT_TRUE(Get(id, Path({{'d'}, keys.back()}), &got));
  // The largest key stands directly before the directory's closer, so its leaf is the one where
  // the closer is expected; the check of the byte C0 further down confirms it.
  const uint32_t last = IdEntryOf(id)->currentBlock;
  std::vector<Bytes> kept;
  std::vector<Bytes> gone;
  for (const Bytes& k : keys) {
    ASSERT_TRUE(Get(id, Path({{'d'}, k}), &got));
    (IdEntryOf(id)->currentBlock == last ? gone : kept).push_back(k);
  }
  ASSERT_FALSE(kept.empty());
  for (const Bytes& k : gone) {
    ASSERT_TRUE(LocalDelete(id, Path({{'d'}, k}).data()));
  }
  BlockBuffer* leaf = Node(id, static_cast<int32_t>(last));
  // first is a position counted from 1, hence the - 1. The leaf's first own byte must be the
  // closer, or the test has not reached the state it is about.
  ASSERT_EQ(leaf->Data()[leaf->first - 1], 0xC0);
  std::string findings;
  EXPECT_EQ(Findings(id, &findings), 0) << findings;
  for (const Bytes& k : kept) {
    ASSERT_TRUE(Get(id, Path({{'d'}, k}), &got));
  }
  LocalFreeId(id);
}

TEST_F(WriteSideTest, DamagedFilesBeingUpdatedEndCleanly) {
  EngineId id = Create("damaged.qb5");
  for (int i = 0; i < 200; ++i) {
    PutRaw(id, Path({Key(i)}), Bytes(60, 3));
  }
  LocalFreeId(id);
  const Bytes good = ReadBytes("damaged.qb5");
  // Takes the low two bytes of the next field of block 2, which is enough for the small block
  // numbers of this file.
  const size_t second = static_cast<size_t>((good[3 * 1024 + 8] << 8) | good[3 * 1024 + 9]);
  struct Case {
    const char* what;
    size_t offset;  // from the start of the file
    uint8_t value;
  };
  // Each case changes a single byte. The root's header begins at 2 * 1024 and its data 14 bytes
  // later. As an example, 7F in the high byte of used makes it at least 7F00 hex, which is 32512,
  // far more than a block of 1024 bytes can hold.
  const Case cases[] = {
      {"a separator names a block past the file", 2 * 1024 + 14 + 3, 0x7F},
      {"the root's first separator claims 6 value bytes", 2 * 1024 + 14 + 1, 0x06},
      {"the second leaf's used runs past its data", (second + 1) * 1024 + 12, 0x7F},
      {"the free list head lies past the file", 2 * 1024 + 2, 0x7F},
      {"a leaf's right link points at the root", 3 * 1024 + 9, 0x01},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    bad[c.offset] = c.value;
    WriteBytes("damaged.qb5", bad);
    // Cleared for each case, so that the failure looked for at the end cannot come from the case
    // before.
    RecordedFailures().clear();
    id = Open("damaged.qb5", kOpenReadWrite);
    ASSERT_NE(id, 0) << c.what;
    // Puts at the right end force splits and allocations, while deletions at the left end empty
    // leaves and follow their links, so the different kinds of damage are met from both sides. The
    // loop ends as soon as the file is marked damaged.
    for (int i = 0; i < 300 && !LocalIsDamaged(id); ++i) {
      PutRaw(id, Path({Key(1000 + i)}), Bytes(200, 4));
      (void)LocalDelete(id, Path({Key(i)}).data());  // the damage is what is tested
    }
    // Walks the leaves and then the free blocks, so damage that the puts and deletions did not
    // touch is still met.
    LocalSqueeze(id);
    (void)LocalCompress(id);  // the damage is what is tested
    EXPECT_TRUE(LocalIsDamaged(id)) << c.what;
    EXPECT_TRUE(FailureWasTold(kErrDamaged)) << c.what;
    LocalFreeId(id);
  }
}

}  // namespace
