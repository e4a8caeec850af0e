// The file's length on disk while new blocks are added: the engine may grow a file ahead of
// the blocks it uses, but every flush and close leaves it exactly as long as its highest
// block needs, as if it had been grown one block at a time.
#include <cstdio>
#include <filesystem>

#include "engine/cache/block_cache.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

class GrownLengthTest : public EngineTest {
 protected:
  // Keys in ascending order, each value a quarter of a block: a new block every few puts.
  static void PutInOrder(EngineId id, int from, int count) {
    const Bytes value(250, 0x5A);
    const int32_t length = static_cast<int32_t>(value.size());
    for (int i = from; i < from + count; ++i) {
      char text[24];
      std::snprintf(text, sizeof text, "key%08d", i);
      const Bytes path = Path({{0x02}, Bytes(text, text + 11)});
      LocalPut(id, path.data(), value.data(), &length);
    }
  }
  uint64_t LengthOnDisk(const std::string& name) const {
    return std::filesystem::file_size(PathOf(name));
  }
  // What a file grown one block at a time would be: the header, then blocks 1 .. highest,
  // the highest block as the root on disk says.
  uint64_t LengthTheRootNeeds(const std::string& name) const {
    const Bytes file = ReadBytes(name);
    if (file.size() < 4096) {
      return 0;
    }
    const uint8_t* next = file.data() + 2 * 1024 + 6;  // block 1's next field
    const uint32_t highest =
        (uint32_t{next[0]} << 24) | (uint32_t{next[1]} << 16) | (uint32_t{next[2]} << 8) | next[3];
    return (uint64_t{highest} + 2) * 1024;
  }
};

// Each way a written file is flushed or closed cuts what was grown ahead; in between, the
// engine's own view of the length (blockLimit) never includes the blocks grown ahead.
TEST_F(GrownLengthTest, EveryFlushAndCloseLeavesTheLengthTheHighestBlockNeeds) {
  const EngineId id = Create("grow.qb5");
  OpenFileRecord* file = LocalGetFilePtr(id);
  ASSERT_NE(file, nullptr);

  PutInOrder(id, 0, 400);
  // The case this test is about: the disk holds more than the engine uses.
  ASSERT_GT(LengthOnDisk("grow.qb5"), (uint64_t{file->blockLimit} + 2) * 1024);
  LocalFlushFile(id);
  EXPECT_EQ(LengthOnDisk("grow.qb5"), (uint64_t{file->blockLimit} + 2) * 1024);
  EXPECT_EQ(LengthOnDisk("grow.qb5"), LengthTheRootNeeds("grow.qb5"));

  PutInOrder(id, 400, 400);
  ASSERT_GT(LengthOnDisk("grow.qb5"), (uint64_t{file->blockLimit} + 2) * 1024);
  LocalFlushBuffers();
  EXPECT_EQ(LengthOnDisk("grow.qb5"), LengthTheRootNeeds("grow.qb5"));

  // LocalVerify of a file open for writing compares the length itself.
  PutInOrder(id, 800, 400);
  ASSERT_GT(LengthOnDisk("grow.qb5"), (uint64_t{file->blockLimit} + 2) * 1024);
  EXPECT_EQ(LocalVerify(id), kNoErr);
  EXPECT_EQ(LengthOnDisk("grow.qb5"), LengthTheRootNeeds("grow.qb5"));

  PutInOrder(id, 1200, 400);
  ASSERT_GT(LengthOnDisk("grow.qb5"), (uint64_t{file->blockLimit} + 2) * 1024);
  LocalClose(id);
  EXPECT_EQ(LengthOnDisk("grow.qb5"), LengthTheRootNeeds("grow.qb5"));

  const EngineId check = Open("grow.qb5", kOpenReadOnly);
  ASSERT_NE(check, 0);
  EXPECT_EQ(LocalVerify(check), kNoErr);
  EXPECT_EQ(CheckDatabaseStructure(check, nullptr, nullptr, nullptr), 0);
  LocalFreeId(check);
}

// Shutting the engine down closes what is still open without LocalClose; that is a close
// too. And a file reopened for writing grows ahead again from its exact length.
TEST_F(GrownLengthTest, ShutdownAndReopenedFilesEndExactToo) {
  EngineId id = Create("down.qb5");
  PutInOrder(id, 0, 400);
  LocalClose(id);
  const uint64_t closed = LengthOnDisk("down.qb5");
  ASSERT_EQ(closed, LengthTheRootNeeds("down.qb5"));

  id = Open("down.qb5", kOpenReadWrite);
  ASSERT_NE(id, 0);
  EXPECT_EQ(LengthOnDisk("down.qb5"), closed);  // opening alone changes nothing
  PutInOrder(id, 400, 400);
  ASSERT_GT(LengthOnDisk("down.qb5"), (uint64_t{LocalGetFilePtr(id)->blockLimit} + 2) * 1024);
  DisposeVORM();
  EXPECT_EQ(LengthOnDisk("down.qb5"), LengthTheRootNeeds("down.qb5"));
  EXPECT_GT(LengthOnDisk("down.qb5"), closed);
}

}  // namespace
