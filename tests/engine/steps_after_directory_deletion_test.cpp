// Deleting a directory that spans several leaves frees the leaves strictly inside it without
// reading them. Ids standing in those leaves must step afterwards as the ids standing in the
// directory's last leaf do (which the cut of that leaf moves to where the directory was):
// LocalNext gives the entry after the directory, LocalPrev the entry before it, and neither
// reads the freed blocks (the first of them is marked free, stepping through it would count
// as damage; the others still hold the deleted entries).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/id_table.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

constexpr int kKeys = 60;
constexpr int kValueLength = 150;  // about six entries to a leaf: F spans ten leaves

Bytes Key(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "k%02d", i);
  return Bytes(text, text + 3);
}

class StepsAfterDirectoryDeletionTest : public EngineTest {
 public:
  static EngineId NewId() {
    EngineId id = 0;
    LocalGetNewId(&id);
    return id;
  }
  // What one step through a copy of the id gives (or, with `set`, through a pointer that
  // LocalSetPtr made from the id): the key and the value's length and first byte, or "none".
  static std::string Step(EngineId id, bool forward, bool set = false) {
    const EngineId probe = NewId();
    if (set) {
      LocalSetPtr(id, probe);
    } else {
      LocalCopyPtr(id, probe);
    }
    uint8_t key[80] = {0};
    uint8_t value[1024] = {0};
    int32_t length = -1;
    const bool found =
        forward ? LocalNext(probe, key, value, &length) : LocalPrev(probe, key, value, &length);
    LocalFreeId(probe);
    if (!found) {
      return "none";
    }
    return std::string(key + 2, key + 1 + key[0]) + "=" + std::to_string(length) + "/" +
           std::to_string(value[0]);
  }
};

TEST_F(StepsAfterDirectoryDeletionTest, IdsInTheFreedLeavesStepAsIdsInTheLastLeaf) {
  for (const int entries : {kKeys, 3}) {  // F over many leaves, and F within one leaf
    SCOPED_TRACE("F with " + std::to_string(entries) + " entries");
    const EngineId owner = NewId();
    ASSERT_EQ(LocalCreate(owner, SpecFor("steps" + std::to_string(entries) + ".qb5"), NewRecord()),
              kNoErr);
    for (const uint8_t dir : {uint8_t{'A'}, uint8_t{'F'}, uint8_t{'Z'}}) {
      for (int i = 0; i < (dir == 'F' ? entries : kKeys); ++i) {
        Bytes value(kValueLength, static_cast<uint8_t>(i));
        value[0] = dir;
        const int32_t length = kValueLength;
        LocalPut(owner, Path({{dir}, Key(i)}).data(), value.data(), &length);
      }
    }
    // Watchers on F's opener, on every entry of F, and one pointer into F on its middle.
    std::vector<std::pair<std::string, EngineId>> watchers;
    const EngineId onOpener = NewId();
    LocalCopyPtr(owner, onOpener);
    ASSERT_TRUE(LocalGet(onOpener, Path({{'F'}}).data(), nullptr, nullptr));
    watchers.emplace_back("on F", onOpener);
    for (int i = 0; i < entries; ++i) {
      const EngineId w = NewId();
      LocalCopyPtr(owner, w);
      ASSERT_TRUE(LocalGet(w, Path({{'F'}, Key(i)}).data(), nullptr, nullptr));
      watchers.emplace_back("on F/k" + std::to_string(i), w);
    }
    const EngineId pointer = NewId();
    ASSERT_TRUE(LocalGetPtr(owner, Path({{'F'}}).data(), pointer));
    ASSERT_TRUE(LocalGet(pointer, Path({Key(entries / 2)}).data(), nullptr, nullptr));
    watchers.emplace_back("pointer into F", pointer);
    const EngineId inLastLeaf = watchers[watchers.size() - 2].second;

    ASSERT_TRUE(LocalDelete(owner, Path({{'F'}}).data()));
    // Where the directory was: Z's opener after it, A's before it.
    const std::string next = Step(inLastLeaf, true);
    const std::string prev = Step(inLastLeaf, false);
    EXPECT_EQ(next, "Z=0/2");
    EXPECT_EQ(prev, "A=0/2");
    const std::string setNext = Step(inLastLeaf, true, true);
    for (const auto& [what, w] : watchers) {
      EXPECT_EQ(Step(w, true), next) << what;
      EXPECT_EQ(Step(w, false), prev) << what;
      EXPECT_EQ(Step(w, true, true), setNext) << what << ", LocalSetPtr";
      EXPECT_FALSE(LocalIsDamaged(owner)) << what;
    }
    EXPECT_EQ(CheckDatabaseStructure(owner, nullptr, nullptr, nullptr), 0);
    for (const auto& [what, w] : watchers) {
      LocalFreeId(w);
    }
    LocalClose(owner);
    LocalFreeId(owner);
  }
}

}  // namespace
