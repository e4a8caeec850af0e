// Lookups through engine ids over the two-level tree of node_fixture.h.
#include <cstring>
#include <string>

#include "engine/cache/block_cache.h"
#include "engine/id_table.h"
#include "engine/read/lookup.h"
#include "engine_test_env.h"

using fixture::Bytes;
using fixture::Key;

namespace {

// owner_ keeps its place in the tree from one call to the next, so in these tests the order of
// lookups and walks decides what the next LocalNext or LocalPrev delivers.
class LookupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteImage("tree.qb5", fixture::TwoLevelTree());
    owner_ = Open("tree.qb5", kOpenReadOnly);
    ASSERT_NE(owner_, 0);
  }
  EngineId NewId() {
    EngineId id = 0;
    LocalGetNewId(&id);
    return id;
  }
  // The keys LocalNext (or LocalPrev) delivers until it answers 0, one text per entry:
  // the key's bytes as characters, hex for bytes below 0x20.
  static std::string Walk(EngineId id, bool forward) {
    std::string out;
    uint8_t key[65];
    uint8_t value[1024];
    int32_t length = 0;
    // The bound ends the test with a wrong text instead of a hang if a walk never answers 0.
    for (int guard = 0; guard < 100; ++guard) {
      const bool more =
          forward ? LocalNext(id, key, value, &length) : LocalPrev(id, key, value, &length);
      if (!more) {
        break;
      }
      if (!out.empty()) {
        out.push_back(' ');
      }
      // key[0] counts the whole path, key[1] is the length of its one component, and the
      // component's bytes start at key[2].
      for (int i = 0; i < key[1]; ++i) {
        const uint8_t b = key[2 + i];
        if (b >= 0x20) {
          out.push_back(static_cast<char>(b));
        } else {
          out.push_back('x');
          out.append(std::to_string(b));
        }
      }
      if (key[1] == 0) {
        out.append("()");
      }
      // A directory has no value bytes of its own: it shows as length 0 with 2 in the first byte.
      if (length == 0 && value[0] == 2) {
        out.push_back('/');
      }
    }
    return out;
  }
  EngineId owner_ = 0;
};

}  // namespace

TEST_F(LookupTest, GetDeliversRawAndCountedValuesAndEntryKinds) {
  uint8_t value[1024];
  int32_t length = -1;
  const Bytes longPath = Path({Key("A"), Key("B"), Key("b")});
  ASSERT_TRUE(LocalGet(owner_, longPath.data(), value, &length));
  EXPECT_EQ(Bytes(value, value + length), Bytes(300, 0xB0));
  // Without a length pointer the value comes with a count byte in front, which reaches 255 at
  // most, so the 300 bytes cannot be delivered.
  EXPECT_FALSE(LocalGet(owner_, longPath.data(), value, nullptr));  // too long to be counted

  ASSERT_TRUE(LocalGet(owner_, Path({Key("A"), Key("z")}).data(), value, nullptr));
  EXPECT_EQ(Chars(value), Bytes{0x09});
  ASSERT_TRUE(LocalGet(owner_, Path({Key("A")}).data(), value, &length));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(value[0], 2);  // a directory
  ASSERT_TRUE(LocalGet(owner_, Path({Key("A"), Key("B"), Key("k")}).data(), value, nullptr));
  EXPECT_EQ(Bytes(value, value + 2), (Bytes{0, 1}));  // an empty value
  // With both pointers null the lookup only answers whether the entry exists.
  EXPECT_TRUE(LocalGet(owner_, Path({Key("Q"), Key("q3")}).data(), nullptr, nullptr));

  // Three ways to miss: a path that goes on below a data entry, an absent key inside a directory,
  // and a component of 64 bytes.
  EXPECT_FALSE(LocalGet(owner_, Path({{0x02}, Key("x")}).data(), value, nullptr));
  EXPECT_FALSE(LocalGet(owner_, Path({Key("A"), Key("y")}).data(), value, nullptr));
  EXPECT_FALSE(LocalGet(owner_, Path({Bytes(64, 'x')}).data(), value, nullptr));
}

TEST_F(LookupTest, NextAndPrevWalkADirectoryAcrossLeaves) {
  // In the walk texts () is the entry with the empty key, x2 is the key byte 02, and a slash marks
  // a directory, whose contents are passed over.
  EXPECT_EQ(Walk(owner_, true), "() x2 A/ H Q/ ` r/");
  // Back from the last entry: directories that began in an earlier leaf are delivered whole.
  EXPECT_EQ(Walk(owner_, false), "` Q/ H A/ x2 ()");
  // The walk before ended in front of the first entry, so there is nothing further back.
  EXPECT_EQ(Walk(owner_, false), "");

  // After a lookup of a directory the walk continues after the whole directory.
  ASSERT_TRUE(LocalGet(owner_, Path({Key("A")}).data(), nullptr, nullptr));
  EXPECT_EQ(Walk(owner_, true), "H Q/ ` r/");
  ASSERT_TRUE(LocalGet(owner_, Path({Key("H")}).data(), nullptr, nullptr));
  EXPECT_EQ(Walk(owner_, false), "A/ x2 ()");
}

TEST_F(LookupTest, PointersToDirectoriesThatSpanLeaves) {
  const EngineId a = NewId();
  ASSERT_TRUE(LocalGetPtr(owner_, Path({Key("A")}).data(), a));
  EXPECT_EQ(IdEntryOf(a)->scopeBlock, 1u);  // the root holds the opener A
  uint8_t value[256];
  ASSERT_TRUE(LocalGet(a, Path({Key("z")}).data(), value, nullptr));  // in leaf 3
  EXPECT_EQ(Chars(value), Bytes{0x09});
  ASSERT_TRUE(LocalGet(a, Path({Key("1")}).data(), value, nullptr));   // in leaf 2
  EXPECT_FALSE(LocalGet(a, Path({Key("H")}).data(), value, nullptr));  // outside A

  // The lookups above moved the position of a, so a pointer set anew is needed to walk A from its
  // start.
  const EngineId fresh = NewId();
  ASSERT_TRUE(LocalGetPtr(owner_, Path({Key("A")}).data(), fresh));
  EXPECT_EQ(Walk(fresh, true), "1 B/ z");
  // The backward walk starts from z, where the forward walk stopped, and so does not deliver z
  // again.
  EXPECT_EQ(Walk(fresh, false), "B/ 1");

  const EngineId b = NewId();
  // The path is relative to a, so B is found inside A.
  ASSERT_TRUE(LocalGetPtr(a, Path({Key("B")}).data(), b));
  EXPECT_EQ(Walk(b, true), "b c k m");
  EXPECT_EQ(Walk(b, false), "k c b");  // from m, the last one

  // LocalSetPtr after a lookup of a directory points into that directory.
  const EngineId q = NewId();
  ASSERT_TRUE(LocalGet(owner_, Path({Key("Q")}).data(), nullptr, nullptr));
  LocalSetPtr(owner_, q);
  EXPECT_EQ(Walk(q, true), "q1 q2 q3");

  const EngineId other = NewId();
  const EngineId viaOther = NewId();
  // Two pointers reached through different ids must compare equal when they point to the same
  // directory.
  LocalCopyPtr(owner_, other);
  ASSERT_TRUE(LocalGetPtr(other, Path({Key("A")}).data(), viaOther));
  EXPECT_EQ(LocalEqPtr(a, viaOther), 1);
  EXPECT_EQ(LocalEqPtr(a, b), 0);
  EXPECT_FALSE(LocalGetPtr(owner_, Path({Key("H")}).data(), other));  // a data entry
}

TEST_F(LookupTest, AscendingLookupsContinueFromTheCurrentEntry) {
  const EngineId r = NewId();
  ASSERT_TRUE(LocalGetPtr(owner_, Path({Key("r")}).data(), r));
  IdEntry* e = IdEntryOf(r);
  ASSERT_TRUE(LocalGet(r, Path({{0x01}}).data(), nullptr, nullptr));
  // The id remembers the path of its last successful lookup: count 2, length 1, byte 01.
  // QuickLookup relies on it to go on from there.
  EXPECT_EQ(Bytes(e->quickKey, e->quickKey + 3), Path({{0x01}}));

  Bytes path = Path({{0x02}});
  EXPECT_TRUE(QuickLookup(e, path.data()));
  uint8_t value[256];
  ASSERT_TRUE(LocalGet(r, Path({{0x02}}).data(), value, nullptr));
  ASSERT_TRUE(LocalGet(r, Path({{0x03}}).data(), value, nullptr));
  EXPECT_EQ(Chars(value), Bytes{0x03});
  path = Path({{0x00}});
  EXPECT_FALSE(QuickLookup(e, path.data()));  // behind the current entry: from the scope
  EXPECT_FALSE(LocalGet(r, path.data(), value, nullptr));
  // The smaller key is found again, so a failed lookup behind the current entry must not leave the
  // id unable to search from its scope.
  ASSERT_TRUE(LocalGet(r, Path({{0x01}}).data(), value, nullptr));
  EXPECT_EQ(Chars(value), Bytes{0x01});
}

TEST_F(EngineTest, AThreeLevelTreeIsSearchedAndWalkedBothWays) {
  constexpr uint32_t kCount = 20000;
  WriteImage("bulk.qb5", fixture::BulkDatabase(kCount));
  const EngineId id = Open("bulk.qb5", kOpenReadOnly);
  ASSERT_NE(id, 0);
  // The root is at level 2 above index nodes and leaves, so each search descends twice.
  ASSERT_EQ(GetBlock(LocalGetFilePtr(id), 1)->level, 2);
  uint8_t value[1024];
  int32_t length = 0;
  for (uint32_t i = 1; i <= kCount; i += 97) {
    ASSERT_TRUE(LocalGet(id, Path({fixture::BulkKeyBytes(i)}).data(), value, &length)) << i;
    ASSERT_EQ(Bytes(value, value + length), fixture::BulkValue(i, 12)) << i;
  }
  EXPECT_FALSE(LocalGet(id, Path({fixture::BulkKeyBytes(kCount + 1)}).data(), value, &length));

  // Puts the position on key 1, so the forward walk must start with key 2.
  ASSERT_TRUE(LocalGet(id, Path({fixture::BulkKeyBytes(1)}).data(), value, &length));
  uint8_t key[65];
  uint32_t expected = 2;
  while (LocalNext(id, key, value, &length)) {
    ASSERT_EQ(Bytes(key + 2, key + 6), fixture::BulkKeyBytes(expected));
    ++expected;
  }
  // The counter has passed the last key, 20000, which shows that no key was skipped before the
  // walk ended.
  EXPECT_EQ(expected, kCount + 1);
  expected = kCount - 1;
  // The bulk keys are four bytes long, so an entry with another key length in front of them ends
  // the loop.
  while (LocalPrev(id, key, value, &length) && key[1] == 4) {
    ASSERT_EQ(Bytes(key + 2, key + 6), fixture::BulkKeyBytes(expected));
    --expected;
  }
  EXPECT_EQ(expected, 0u);
  EXPECT_FALSE(LocalIsDamaged(id));
}

TEST_F(EngineTest, PrevDeliversADirectoryThatBeganTwoLeavesEarlier) {
  using fixture::Closer;
  using fixture::DataEntry;
  using fixture::Opener;
  fixture::DatabaseImage db;
  // D opens in leaf 2, runs through leaf 3 and closes in leaf 4. Leaves 3 and 4 begin by repeating
  // its opener, so a backward walk must not take that repetition for the place where D begins.
  fixture::NodeImage root = fixture::IndexNode(
      1, {fixture::Separator({}, 2), Opener(Key("D")), fixture::Separator(Key("d2"), 3),
          fixture::Separator(Key("d3"), 4), Closer(), Closer()});
  root.next = 4;
  db.SetBlock(1, root);
  db.SetBlock(2, fixture::LeafNode(
                     {fixture::VersionEntry(), Opener(Key("D")), DataEntry(Key("d1"), {1})}, 0, 3));
  fixture::NodeImage middle =
      fixture::LeafNode({Opener(Key("D")), DataEntry(Key("d2"), {2})}, 2, 4);
  middle.first = 3;
  db.SetBlock(3, middle);
  fixture::NodeImage last = fixture::LeafNode(
      {Opener(Key("D")), DataEntry(Key("d3"), {3}), Closer(), DataEntry(Key("x"), {9}), Closer()},
      3, 0);
  last.first = 3;
  db.SetBlock(4, last);
  WriteImage("span.qb5", db);
  const EngineId id = Open("span.qb5", kOpenReadOnly);
  ASSERT_NE(id, 0);
  ASSERT_TRUE(LocalGet(id, Path({Key("x")}).data(), nullptr, nullptr));
  uint8_t key[65];
  uint8_t value[1024];
  int32_t length = 0;
  // Going back from x meets the closer of D in leaf 4; the entry to deliver is D itself, whose own
  // opener is two leaves earlier.
  ASSERT_TRUE(LocalPrev(id, key, value, &length));
  EXPECT_EQ(Bytes(key, key + 3), (Bytes{2, 1, 'D'}));
  EXPECT_EQ(value[0], 2);
  // The position is now on D, so the next entry is the one after its closer, not d1.
  ASSERT_TRUE(LocalNext(id, key, value, &length));  // after the whole directory again
  EXPECT_EQ(Bytes(key, key + 3), (Bytes{2, 1, 'x'}));
  EXPECT_FALSE(LocalIsDamaged(id));
}
