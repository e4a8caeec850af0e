// Entry decoding, key order, context paths, separator paths and the search down the tree.
#include <cstring>

#include "engine/cache/block_cache.h"
#include "engine/read/key_path.h"
#include "engine/read/node_format.h"
#include "engine/read/tree_search.h"
#include "engine_test_env.h"

using fixture::Bytes;
using fixture::Key;

TEST(EntryDecoding, EachFormGivesKindKeyAndValue) {
  struct Case {
    Bytes bytes;
    uint8_t kind;
    Bytes key;
    int32_t valueLength;
    int32_t end;
  };
  const Bytes longValue = fixture::Cat({Bytes{0xFF, 0x01, 0x4B, 0x01, 0x2C}, Bytes(300, 0x33)});
  const Case cases[] = {
      {{0x45, 0x02, 0x61, 0x62}, kKindData, {0x05}, 2, 5},
      {{0x01, 0x41, 0x02, 0x61, 0x62}, kKindData, {0x41}, 2, 6},
      {{0x81, 0x05}, kKindData, {0x05}, 0, 3},
      {longValue, kKindData, {0x4B}, 300, 306},
      {{0xC1, 0x41}, kKindOpener, {0x41}, 0, 3},
      {{0xC0}, kKindCloser, {}, 0, 2},
      {fixture::VersionEntry(), kKindData, {}, 14, 17},
  };
  for (const Case& c : cases) {
    EntryShape s;
    ASSERT_TRUE(DecodeEntry(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 1, &s));
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.valueLength, c.valueLength);
    EXPECT_EQ(s.end, c.end);
    if (c.kind != kKindCloser) {
      uint8_t key[64];
      CopyEntryKey(c.bytes.data(), s, key);
      EXPECT_EQ(Chars(key), c.key);
    }
  }
}

TEST(EntryDecoding, AnEntryRunningPastUsedIsRefused) {
  const Bytes cases[] = {
      {0x45, 0x05, 0x61},  // value longer than the bytes left
      {0x03, 0x61, 0x62},  // key longer than the bytes left
      {0xFF},              // a long mark alone
      {0xFF, 0x81, 0x05},  // a long mark before an empty value
      {0xFF, 0x45, 0x01},  // a two-byte length cut short
      {0xC5, 0x41, 0x42},  // opener key cut short
  };
  for (const Bytes& b : cases) {
    EntryShape s;
    EXPECT_FALSE(DecodeEntry(b.data(), static_cast<int32_t>(b.size()), 1, &s)) << int{b[0]};
  }
}

TEST(KeyOrder, UnsignedBytesAndShorterPrefixFirst) {
  auto key = [](const Bytes& b) {
    Bytes k{static_cast<uint8_t>(b.size())};
    k.insert(k.end(), b.begin(), b.end());
    return k;
  };
  EXPECT_LT(CompareKeys(key(Key("ab")).data(), key(Key("abc")).data()), 0);
  EXPECT_GT(CompareKeys(key(Key("b")).data(), key(Key("abc")).data()), 0);
  EXPECT_GT(CompareKeys(key({0x80}).data(), key({0x7F}).data()), 0);
  EXPECT_LT(CompareKeys(key({}).data(), key({0x00}).data()), 0);
  EXPECT_EQ(CompareKeys(key(Key("ab")).data(), key(Key("ab")).data()), 0);
}

TEST(KeyPaths, ComponentsAreReadInTurnAndLimitsChecked) {
  const Bytes path = Path({Key("A"), Key("abc")});
  EXPECT_EQ(path, (Bytes{6, 1, 0x41, 3, 0x61, 0x62, 0x63}));
  ComponentReader r{};
  r.consumed = 1;
  ASSERT_TRUE(NextComponent(path.data(), &r));
  EXPECT_EQ(Chars(r.component), Key("A"));
  EXPECT_EQ(r.more, 1);
  ASSERT_TRUE(NextComponent(path.data(), &r));
  EXPECT_EQ(r.more, 0);
  EXPECT_FALSE(NextComponent(path.data(), &r));

  EXPECT_TRUE(ValidKeyPath(Path({Bytes(63, 'x')}).data()));
  EXPECT_FALSE(ValidKeyPath(Path({Bytes(64, 'x')}).data()));
  EXPECT_FALSE(ValidKeyPath(Path({Bytes(63, 'x'), Bytes(63, 'y')}).data()));  // 128 bytes
  EXPECT_FALSE(ValidKeyPath(Bytes{3, 5, 0x41, 0x42}.data()));  // a component past the path
  EXPECT_TRUE(ValidKeyPath(Bytes{4, 1, 0x41, 0, 9}.data()));   // an empty component ends it
}

class TreeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteImage("tree.qb5", fixture::TwoLevelTree());
    id_ = Open("tree.qb5", kOpenReadOnly);
    ASSERT_NE(id_, 0);
    file_ = LocalGetFilePtr(id_);
  }
  // SearchTree from (block, position) for a path; the cursor afterwards.
  int Search(int16_t mode, int32_t block, int32_t position, const Bytes& path, Cursor* c) {
    *c = MakeCursor(file_);
    EXPECT_TRUE(EnterBlock(c, block, position));
    uint8_t work[kKeyPathBuffer];
    std::memcpy(work, path.data(), path.size());
    ComponentReader reader{};
    return SearchTree(mode, c, work, &reader);
  }
  EngineId id_ = 0;
  OpenFileRecord* file_ = nullptr;
};

TEST_F(TreeTest, ContextPrefixAndSeparatorPathsOfTheLeaves) {
  Cursor c = MakeCursor(file_);
  ASSERT_TRUE(EnterBlock(&c, 3, 5));
  EXPECT_EQ(GetBlock(file_, 3)->first, 5);
  uint8_t out[256];
  ASSERT_TRUE(ContextPath(&c, out, 0xC0));
  EXPECT_EQ(Chars(out), (Bytes{0xC1, 0x41, 0xC1, 0x42}));
  ASSERT_TRUE(EnterBlock(&c, 3, 5));
  ASSERT_TRUE(ContextPath(&c, out, 0));
  EXPECT_EQ(Chars(out), (Bytes{1, 0x41, 1, 0x42}));

  ASSERT_TRUE(SeparatorPath(GetBlock(file_, 3), out));
  EXPECT_EQ(Bytes(out, out + out[0] + 1), Path({Key("A"), Key("B"), Key("k")}));
  ASSERT_TRUE(SeparatorPath(GetBlock(file_, 4), out));
  EXPECT_EQ(Bytes(out, out + out[0] + 1), Path({Key("Q"), Key("q2")}));
}

TEST_F(TreeTest, SearchModesStopWhereTheyShould) {
  Cursor c;
  // Down to the leaves: found in leaf 3 although its separator is the lower bound [A, B, k].
  ASSERT_EQ(Search(0, 1, 1, Path({Key("A"), Key("z")}), &c), 1);
  EXPECT_EQ(c.block, 3);
  EXPECT_EQ(Chars(c.key), Key("z"));
  // A middle component naming a data entry: no match.
  EXPECT_EQ(Search(0, 1, 1, Path({{0x02}, Key("x")}), &c), 0);
  EXPECT_EQ(Search(0, 1, 1, Path({Key("A"), Key("B"), Key("nope")}), &c), 0);
  // The highest level holding the whole path: [A, B] is in the root.
  ASSERT_EQ(Search(kSearchHighestMatch, 1, 1, Path({Key("A"), Key("B")}), &c), 1);
  EXPECT_EQ(c.block, 1);
  // ... and ending on an opener: [r] is only held by leaf 4.
  ASSERT_EQ(Search(kSearchHighestOpener, 1, 1, Path({Key("r")}), &c), 1);
  EXPECT_EQ(c.block, 4);
  EXPECT_EQ(Search(kSearchHighestOpener, 1, 1, Path({{0x60}}), &c), 0);
  // A level number: [Q, q2] is a separator at level 1.
  EXPECT_EQ(Search(1, 1, 1, Path({Key("Q"), Key("q2")}), &c), 1);
  EXPECT_EQ(Search(1, 1, 1, Path({Key("Q"), Key("q3")}), &c), 0);
}

TEST_F(TreeTest, ASearchEnteringTooFarLeftReadsOnAcrossSiblings) {
  Cursor c;
  ASSERT_EQ(Search(0, 2, 1, Path({Key("r"), {0x03}}), &c), 1);
  EXPECT_EQ(c.block, 4);
  ASSERT_EQ(Search(0, 2, 1, Path({Key("Q"), Key("q1")}), &c), 1);
  EXPECT_EQ(c.block, 3);
}

TEST_F(TreeTest, LevelEndsInNodeTellsWhetherADirectoryClosesHere) {
  Cursor c = MakeCursor(file_);
  ASSERT_TRUE(EnterBlock(&c, 3, 5));  // inside B, which closes in leaf 3
  EXPECT_FALSE(LevelEndsInNode(&c));
  ASSERT_TRUE(EnterBlock(&c, 3, static_cast<int32_t>(GetBlock(file_, 3)->used) - 3));  // in Q
  EXPECT_TRUE(LevelEndsInNode(&c));
}
