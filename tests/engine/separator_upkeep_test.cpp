// Separators kept right while directories go and nodes are entered anew: every node that
// survives a change is named by exactly one separator of the level above, and no level holds
// two entries under one key.
#include <cstring>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

class SeparatorUpkeepTest : public EngineTest {
 protected:
  EngineId Create(const std::string& name) {
    EngineId id = 0;
    LocalGetNewId(&id);
    EXPECT_EQ(LocalCreate(id, SpecFor(name), NewRecord()), kNoErr);
    return id;
  }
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
      {"delete", [](EngineId id, const Bytes& path) { LocalDelete(id, path.data()); }, false},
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

}  // namespace
