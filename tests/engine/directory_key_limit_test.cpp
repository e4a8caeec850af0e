// A directory's key holds at most 62 bytes (its opener's tag C0 + 63 would be FF, the
// long-value mark), while a data entry's key keeps its 63. Every way of making a directory
// refuses a longer key before anything changes.
#include <string>

#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

// Tries directory keys on both sides of the limit in a small database made anew for each test. One
// test runs every attempt of a table with a 63-byte key and compares the whole file, byte for
// byte, with its image from before. The other stores directories of 62 bytes and data keys of 63
// and reads the values back. Changes may wait in the cache, so the file is flushed before each
// image is taken. The base set-up must come first, since ids need a started engine, and the id is
// freed before that engine stops.
class DirectoryKeyLimitTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LocalGetNewId(&id_);
    ASSERT_EQ(LocalCreate(id_, SpecFor("limits.qb5"), NewRecord()), kNoErr);
    const int32_t length = 3;
    LocalPut(id_, Path({{'s'}}).data(), "src", &length);
    EngineId dir = 0;
    LocalGetNewId(&dir);
    LocalPutPtr(id_, Path({{'D'}}).data(), dir);
    LocalPut(dir, Path({{'v'}}).data(), "val", &length);
    LocalFreeId(dir);
  }
  void TearDown() override {
    LocalFreeId(id_);
    EngineTest::TearDown();
  }
  // The file as it lies on disk after every dirty block was written.
  Bytes Image() {
    LocalFlushFile(id_);
    return ReadBytes("limits.qb5");
  }
  bool Has(const Bytes& path) { return LocalGet(id_, path.data(), nullptr, nullptr); }
  int32_t Findings() { return CheckDatabaseStructure(id_, nullptr, nullptr, nullptr); }

  EngineId id_ = 0;
};

Bytes KeyOf(size_t bytes) {
  return Bytes(bytes, 'k');
}

TEST_F(DirectoryKeyLimitTest, A63ByteDirectoryIsRefusedEverywhereAndNothingChanges) {
  const Bytes long63 = KeyOf(63);
  struct Attempt {
    const char* what;
    void (*run)(EngineId id, const Bytes& key);
  };
  const Attempt attempts[] = {
      {"put under it",
       [](EngineId id, const Bytes& key) {
         const int32_t one = 1;
         LocalPut(id, Path({key, {'x'}}).data(), "x", &one);
       }},
      {"put of an empty directory",
       [](EngineId id, const Bytes& key) {
         // The empty last component adds only its length byte, so the path's count is 64 for the
         // key and 1 more, 65.
         Bytes path = Path({key, {}});
         LocalPut(id, path.data(), nullptr, nullptr);
       }},
      {"put deeper, under a directory that fits",
       [](EngineId id, const Bytes& key) {
         const int32_t one = 1;
         LocalPut(id, Path({{'D'}, key, {'x'}}).data(), "x", &one);
       }},
      {"put-ptr",
       [](EngineId id, const Bytes& key) {
         EngineId pointer = 0;
         LocalGetNewId(&pointer);
         LocalPutPtr(id, Path({key}).data(), pointer);
         EXPECT_EQ(LocalGetFilePtr(pointer), nullptr);  // no pointer to a refused directory
         LocalFreeId(pointer);
       }},
      {"copy of a directory",
       [](EngineId id, const Bytes& key) {
         // LocalMakeCopy gives true although the key is refused, so only the unchanged file shows
         // that nothing was stored.
         EXPECT_TRUE(LocalMakeCopy(id, Path({{'D'}}).data(), id, Path({key}).data(), false));
       }},
      {"copy of a value below it",
       [](EngineId id, const Bytes& key) {
         EXPECT_TRUE(LocalMakeCopy(id, Path({{'s'}}).data(), id, Path({key, {'s'}}).data(), false));
       }},
      {"copy of a missing source below it",
       [](EngineId id, const Bytes& key) {
         EXPECT_TRUE(LocalMakeCopy(id, Path({{'?'}}).data(), id, Path({key, {'m'}}).data(), false));
       }},
      {"big value in chunks",
       [](EngineId id, const Bytes& key) {
         BigValueRequest request;
         request.id = id;
         Bytes path = Path({key});
         request.keyPath = path.data();
         request.kind = kBigGlobalBlock;
         // Chunks are stored below the key, which would therefore have to become a directory.
         request.forceChunks = 1;
         request.length = 600;
         request.memory = MemAlloc(600);
         LocalBigPut(&request);
         MemFree(request.memory);
       }},
  };
  // One image serves all attempts: none may change the file, so each starts from the same state.
  const Bytes before = Image();
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.what);
    a.run(id_, long63);
    EXPECT_EQ(Image(), before);
    EXPECT_FALSE(Has(Path({long63})));
    EXPECT_FALSE(LocalIsDamaged(id_));
  }
  EXPECT_EQ(Findings(), 0);
}

TEST_F(DirectoryKeyLimitTest, DataKeepsItsSixtyThreeBytesAndDirectoriesTheirSixtyTwo) {
  const Bytes long63 = KeyOf(63);
  const Bytes long62 = KeyOf(62);
  const Bytes copy62(62, 'c');
  // Below copy62 the path to x takes 63 + 51 + 2 = 116 bytes; with a 63-byte key in the middle it
  // would need 63 + 64 + 2 = 129.
  const Bytes inner(50, 'n');  // a copy into copy62 keeps the path within 127 bytes
  const int32_t length = 2;
  LocalPut(id_, Path({long63}).data(), "63", &length);
  LocalPut(id_, Path({{'D'}, inner, {'x'}}).data(), "dx", &length);
  EngineId pointer = 0;
  LocalGetNewId(&pointer);
  LocalPutPtr(id_, Path({long62}).data(), pointer);
  ASSERT_NE(LocalGetFilePtr(pointer), nullptr);
  // Each component costs its length byte as well: 63 + 64 = 127.
  LocalPut(pointer, Path({long63}).data(), "pp", &length);  // 127 bytes from the top
  LocalFreeId(pointer);
  // D must already hold the entry under inner, since the reads below expect both that entry and v
  // in the copy.
  EXPECT_TRUE(LocalMakeCopy(id_, Path({{'D'}}).data(), id_, Path({copy62}).data(), false));
  const struct {
    Bytes path;
    const char* value;
  } stored[] = {
      {Path({long63}), "63"},         {Path({{'D'}, inner, {'x'}}), "dx"},
      {Path({long62, long63}), "pp"}, {Path({copy62, inner, {'x'}}), "dx"},
      {Path({copy62, {'v'}}), "val"},
  };
  for (const auto& entry : stored) {
    uint8_t value[1024];
    int32_t got = 0;
    ASSERT_TRUE(LocalGet(id_, entry.path.data(), value, &got)) << entry.value;
    EXPECT_EQ(std::string(value, value + got), entry.value);
  }
  EXPECT_FALSE(LocalIsDamaged(id_));
  EXPECT_EQ(Findings(), 0);
}

}  // namespace
