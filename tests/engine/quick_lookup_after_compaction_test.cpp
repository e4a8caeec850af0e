// An id's current entry is a hint for ascending lookups in its directory (QuickLookup).
// Compaction moves leaves into free blocks below the cut without telling the ids; only ids
// whose current block was cut away lose their position. What keeps the hint true is that no
// id with a quick key stands in a block that is free: the changes that free a leaf move the
// ids standing in it or clear their quick key, and the deletion of a directory, which frees
// the nodes inside it without reading them, clears every quick key of the file.
// These cases free the leaves ids stand in in several ways, let compaction move another
// directory's leaves into those blocks, and then look up keys through the ids (keys of the
// freed directory, keys the moved leaves hold, keys before and after the current one),
// comparing every answer with the model, before and after compaction.
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/id_table.h"
#include "engine/read/lookup.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

constexpr int kKeys = 60;
constexpr int kValueLength = 150;  // about six entries to a leaf

Bytes Key(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "k%02d", i);
  return Bytes(text, text + 3);
}
// Distinct for every directory and key, so that an entry of another directory shows.
Bytes ValueOf(uint8_t dir, int i) {
  Bytes value(kValueLength, static_cast<uint8_t>(i));
  value[0] = dir;
  return value;
}

class QuickLookupAfterCompactionTest : public EngineTest {
 public:
  using Model = std::map<std::pair<uint8_t, int>, Bytes>;

  static EngineId NewId() {
    EngineId id = 0;
    LocalGetNewId(&id);
    return id;
  }
  void Put(EngineId id, uint8_t dir, int i) {
    const Bytes value = ValueOf(dir, i);
    const int32_t length = kValueLength;
    LocalPut(id, Path({{dir}, Key(i)}).data(), value.data(), &length);
    model_[{dir, i}] = value;
  }
  void Delete(EngineId id, uint8_t dir, int i) {
    ASSERT_TRUE(LocalDelete(id, Path({{dir}, Key(i)}).data())) << dir << i;
    model_.erase({dir, i});
  }

  // Every key of every directory through a copy of each watching id (so that each lookup
  // starts from the id's own current entry), compared with the model. Counts the lookups
  // the current entry answered.
  void LookUpThroughWatchers(const std::string& what) {
    for (const EngineId watcher : watchers_) {
      for (const uint8_t dir : {uint8_t{'A'}, uint8_t{'F'}, uint8_t{'Z'}}) {
        for (int i = 0; i < kKeys; ++i) {
          LocalCopyPtr(watcher, probe_);
          const Bytes path = Path({{dir}, Key(i)});
          IdEntry hint = *IdEntryOf(probe_);
          Bytes reduced = path;
          quickAnswers_ += QuickLookup(&hint, reduced.data()) ? 1 : 0;
          uint8_t value[1024];
          int32_t length = -1;
          const bool found = LocalGet(probe_, path.data(), value, &length);
          const auto it = model_.find({dir, i});
          const std::string where = what + ": " + static_cast<char>(dir) + "/k" +
                                    std::to_string(i) + " through id " + std::to_string(watcher);
          ASSERT_EQ(found, it != model_.end())
              << where
              << (found ? " gave a value of " + std::string(1, static_cast<char>(value[0]))
                        : std::string());
          if (found) {
            ASSERT_EQ(Bytes(value, value + length), it->second) << where;
          }
        }
      }
    }
  }

  // The directories themselves, through each watcher and through a copy of it without its
  // current entry as a hint, which searches from the scope.
  void LookUpDirectoriesThroughWatchers(const std::string& what) {
    for (const EngineId watcher : watchers_) {
      for (const uint8_t dir : {uint8_t{'A'}, uint8_t{'F'}, uint8_t{'Z'}}) {
        const Bytes path = Path({{dir}});
        LocalCopyPtr(watcher, probe_);
        const std::string hinted = Answer(path);
        LocalCopyPtr(watcher, probe_);
        IdEntryOf(probe_)->quickKey[0] = 0;
        EXPECT_EQ(hinted, Answer(path))
            << what << ": " << static_cast<char>(dir) << " through id " << watcher;
      }
    }
  }
  // What LocalGet gives through the probe: "none", or the length and the value's bytes.
  std::string Answer(const Bytes& path) {
    uint8_t value[1024];
    int32_t length = -1;
    if (!LocalGet(probe_, path.data(), value, &length)) {
      return "none";
    }
    return std::to_string(length) + ":" + std::string(value, value + (length > 0 ? length : 1));
  }

  Model model_;
  std::vector<EngineId> watchers_;
  EngineId probe_ = 0;
  int quickAnswers_ = 0;
};

struct FreeingShape {
  const char* what;
  // Frees (most of) F's leaves, whose blocks lie below A's, through the owner.
  std::function<void(QuickLookupAfterCompactionTest*, EngineId)> free;
};

TEST_F(QuickLookupAfterCompactionTest, HintsInFreedLeavesNeverAnswerFromTheNodesMovedIn) {
  using T = QuickLookupAfterCompactionTest;
  const FreeingShape shapes[] = {
      {"F deleted in ascending order",
       [](T* t, EngineId id) {
         for (int i = 0; i < kKeys; ++i) {
           t->Delete(id, 'F', i);
         }
       }},
      {"F deleted in descending order",
       [](T* t, EngineId id) {
         for (int i = kKeys - 1; i >= 0; --i) {
           t->Delete(id, 'F', i);
         }
       }},
      {"F thinned to every seventh key, then squeezed",
       [](T* t, EngineId id) {
         for (int i = 0; i < kKeys; ++i) {
           if (i % 7 != 3) {
             t->Delete(id, 'F', i);
           }
         }
         EXPECT_GT(LocalSqueeze(id), 0);
       }},
      {"F deleted from its middle outwards, its ends kept",
       [](T* t, EngineId id) {
         for (int d = 0; d < kKeys / 2 - 2; ++d) {
           t->Delete(id, 'F', kKeys / 2 + d);
           t->Delete(id, 'F', kKeys / 2 - 1 - d);
         }
       }},
      {"F deleted as a whole directory",
       [](T* t, EngineId id) {
         ASSERT_TRUE(LocalDelete(id, Path({{'F'}}).data()));
         for (int i = 0; i < kKeys; ++i) {
           t->model_.erase({'F', i});
         }
       }},
  };
  int file = 0;
  for (const FreeingShape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    model_.clear();
    watchers_.clear();
    const EngineId owner = NewId();
    ASSERT_EQ(LocalCreate(owner, SpecFor("quick" + std::to_string(file++) + ".qb5"), NewRecord()),
              kNoErr);
    OpenFileRecord* record = LocalGetFilePtr(owner);
    // F fills the low blocks first; A (sorting before it) and Z (after it) take the blocks
    // above, so freeing F's leaves lets compaction move A's and Z's leaves into them.
    for (int i = 0; i < kKeys; ++i) {
      Put(owner, 'F', i);
    }
    for (int i = 0; i < kKeys; ++i) {
      Put(owner, 'A', i);
      Put(owner, 'Z', i);
    }
    // Watchers stand on entries all over F (and a few elsewhere), each with its quick key.
    for (int i = 0; i < kKeys; i += 2) {
      const EngineId w = NewId();
      LocalCopyPtr(owner, w);
      ASSERT_TRUE(LocalGet(w, Path({{'F'}, Key(i)}).data(), nullptr, nullptr));
      ASSERT_NE(IdEntryOf(w)->quickKey[0], 0);
      watchers_.push_back(w);
    }
    for (const uint8_t dir : {uint8_t{'A'}, uint8_t{'F'}, uint8_t{'Z'}}) {
      const EngineId w = NewId();  // on the directory's opener
      LocalCopyPtr(owner, w);
      ASSERT_TRUE(LocalGet(w, Path({{dir}}).data(), nullptr, nullptr));
      watchers_.push_back(w);
    }
    for (const uint8_t dir : {uint8_t{'A'}, uint8_t{'Z'}}) {
      const EngineId w = NewId();
      LocalCopyPtr(owner, w);
      ASSERT_TRUE(LocalGet(w, Path({{dir}, Key(kKeys / 3)}).data(), nullptr, nullptr));
      watchers_.push_back(w);
    }
    probe_ = NewId();
    LookUpThroughWatchers("before");
    LookUpDirectoriesThroughWatchers("before");
    const uint32_t blocksBefore = record->blockLimit;

    shape.free(this, owner);
    LookUpThroughWatchers("after freeing");
    LookUpDirectoriesThroughWatchers("after freeing");
    // The lookups above moved no watcher: each went through the probe.
    ASSERT_EQ(LocalCompress(owner), kNoErr);
    // The shape the case is about: blocks were given back, and some watcher still holds a
    // current block below the cut.
    ASSERT_LT(record->blockLimit, blocksBefore);
    int below = 0;
    for (const EngineId w : watchers_) {
      below += CurrentPositionLost(IdEntryOf(w)) ? 0 : 1;
    }
    ASSERT_GT(below, 0);
    LookUpThroughWatchers("after compaction");
    LookUpDirectoriesThroughWatchers("after compaction");

    EXPECT_FALSE(LocalIsDamaged(owner));
    EXPECT_EQ(CheckDatabaseStructure(owner, nullptr, nullptr, nullptr), 0);
    for (const EngineId w : watchers_) {
      LocalFreeId(w);
    }
    LocalFreeId(probe_);
    LocalClose(owner);
    LocalFreeId(owner);
  }
  // The current entries did answer lookups: the hint was in use throughout.
  EXPECT_GT(quickAnswers_, 0);
}

}  // namespace
