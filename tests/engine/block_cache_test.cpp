// The block cache: sizes, write-back order, eviction, read-only files, dropping, old-layout
// conversion and the idle flush.
#include <cstring>

#include "engine/cache/block_cache.h"
#include "engine/cache/old_layout.h"
#include "engine_test_env.h"
#include "fslayer/tick_count.h"

using fixture::Bytes;

namespace {

// Milliseconds that FakeClock returns. Time stands still until SetSeconds moves it, so the idle
// test has no real waits.
uint32_t gFakeMillis = 0;
uint32_t FakeClock() {
  return gFakeMillis;
}
void SetSeconds(uint32_t s) {
  gFakeMillis = s * 1000;
}

// id_ holds the id from the latest OpenBulk, which the tests pass on to flush and close.
class BlockCacheTest : public EngineTest {
 protected:
  // A writable file of `leaves` + index blocks.
  OpenFileRecord* OpenBulk(uint8_t mode, uint32_t entries = 4000) {
    // The image is written anew on each call, so a second OpenBulk in one test starts from
    // unchanged bytes.
    WriteImage("bulk.qb5", fixture::BulkDatabase(entries));
    id_ = Open("bulk.qb5", mode);
    EXPECT_NE(id_, 0);
    return LocalGetFilePtr(id_);
  }
  // Reads the file itself, past the cache, so it shows only what was really written. Block n
  // starts at (n + 1) * 1024 and its data follows a 14-byte header: block 6, offset 1009 is byte
  // 7168 + 14 + 1009 = 8191, the last of that block.
  uint8_t ByteOnDisk(uint32_t block, size_t dataOffset) {
    return ReadBytes("bulk.qb5").at((block + 1) * 1024 + 14 + dataOffset);
  }
  // Changes the last data byte of the block. A failed ASSERT here leaves only this helper; the
  // calling test goes on.
  void Touch(OpenFileRecord* file, uint32_t block, uint8_t value) {
    BlockBuffer* b = GetBlock(file, static_cast<int32_t>(block));
    ASSERT_NE(b, nullptr);
    b->Data()[1009] = value;
    MarkDirty(b);
  }
  EngineId id_ = 0;
};

}  // namespace

TEST_F(BlockCacheTest, SizedCacheHas29BuffersAndTheSettingIsClamped) {
  EXPECT_EQ(CacheBufferCount(), 29);
  // 29 buffers of 1124 bytes each make 32596.
  EXPECT_EQ(VOGetCurCacheSize(), 32596u);
  VORegrowCache();  // the pool was sized for exactly this count
  EXPECT_EQ(CacheBufferCount(), 29);

  // Static, because lambdas without captures can still reach them.
  static int32_t answer = 0;
  static int32_t stored = 0;
  SetCacheSettingsHooks([](const char*, const char*, int32_t) { return answer; },
                        [](const char*, const char*, int32_t v) { stored = v; });
  answer = 10;  // below 16: replaced by 512 and stored back
  ASSERT_TRUE(InitCachePart2());
  // Rounded down to whole buffers: 524288 / 1124 gives 466, and the upper limit below gives 14926.
  EXPECT_EQ(CacheBufferCount(), 512 * 1024 / 1124);
  EXPECT_EQ(stored, 512);
  answer = 100000;  // above 16384 counts as 16384
  ASSERT_TRUE(InitCachePart2());
  EXPECT_EQ(CacheBufferCount(), 16384 * 1024 / 1124);
  SetCacheSettingsHooks(nullptr, nullptr);
}

// Block 7 is changed twice but keeps its first place and is written once, with the later value
// 0x72.
TEST_F(BlockCacheTest, DirtyBlocksAreWrittenOnceInTheOrderOfTheirFirstChange) {
  OpenFileRecord* file = OpenBulk(kOpenReadWrite);
  const uint32_t writesBefore = CacheBlockWrites();
  Touch(file, 7, 0x71);
  Touch(file, 3, 0x31);
  Touch(file, 7, 0x72);
  Touch(file, 5, 0x51);
  uint32_t order[8];
  ASSERT_EQ(DirtyBlockOrder(order, 8), 3);
  // Bytes narrows the block numbers to eight bits, which is enough for numbers this small.
  EXPECT_EQ(Bytes(order, order + 3), (Bytes{7, 3, 5}));
  EXPECT_NE(file->flags & kFileDirty, 0);
  LocalFlushFile(id_);
  EXPECT_EQ(CacheBlockWrites() - writesBefore, 3u);
  EXPECT_EQ(file->flags & kFileDirty, 0);
  EXPECT_EQ(ByteOnDisk(7, 1009), 0x72);
  EXPECT_EQ(ByteOnDisk(3, 1009), 0x31);
}

TEST_F(BlockCacheTest, EvictionWritesTheLeastRecentlyUsedDirtyBlockBeforeReuse) {
  OpenFileRecord* file = OpenBulk(kOpenReadWrite);
  ASSERT_GE(file->blockLimit, 31u);
  Touch(file, 4, 0x44);
  // Reads blocks 5 to 33, as many as there are buffers, so block 4 becomes the oldest and must
  // give up its buffer.
  for (int32_t n = 5; n < 5 + 29; ++n) {
    ASSERT_NE(GetBlock(file, n), nullptr);
  }
  EXPECT_EQ(FindCachedBlock(file, 4), nullptr);
  // No flush was called, so the eviction itself must have written the byte.
  EXPECT_EQ(ByteOnDisk(4, 1009), 0x44);
  EXPECT_EQ(CacheDirtyCount(), 0);
}

TEST_F(BlockCacheTest, ReadOnlyBlocksAreNeverDirtyAndDroppedChangesAreGone) {
  OpenFileRecord* file = OpenBulk(kOpenReadOnly);
  const uint8_t original = ByteOnDisk(6, 1009);
  // The cast wraps 0xFF to 0, so the new value differs from the original in any case.
  Touch(file, 6, static_cast<uint8_t>(original + 1));
  EXPECT_EQ(CacheDirtyCount(), 0);
  LocalFlushBuffers();
  LocalClose(id_);
  EXPECT_EQ(ByteOnDisk(6, 1009), original);

  file = OpenBulk(kOpenReadWrite);
  Touch(file, 6, static_cast<uint8_t>(original + 1));
  DropFileBlocks(file);
  EXPECT_EQ(CacheDirtyCount(), 0);
  // The changed buffer was discarded unwritten, so GetBlock has to fetch the file's bytes again.
  EXPECT_EQ(GetBlock(file, 6)->Data()[1009], original);
}

TEST(OldLayoutConversion, IndexSeparatorsGetFourByteChildren) {
  // The old header has 10 bytes, with two-byte block links; the new one has 14, with four-byte
  // links. Each of the two children also grows from two bytes to four, so used goes from 9 to 13.
  uint8_t old[512] = {0,    1,    0,    0,    0,    9,    0,    1,    0,
                      9,  // level 1, next 9, first 1, used 9
                      0x00, 0x02, 0x00, 0x05, 0x41, 0x02, 0x00, 0x07, 0xC0};
  uint8_t slot[1024];
  ConvertOldBlock(old, slot);
  const Bytes header(slot, slot + 14);
  EXPECT_EQ(header, (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1, 0, 13}));
  const Bytes data(slot + 14, slot + 14 + 13);
  EXPECT_EQ(data,
            (Bytes{0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x41, 0x04, 0x00, 0x00, 0x00, 0x07, 0xC0}));
}

TEST(OldLayoutConversion, LeavesAreCopiedAndImpossibleHeadersBecomeFullLeaves) {
  struct Case {
    int16_t level;
    int16_t first;
    int16_t used;
    int16_t expectedLevel;
    int16_t expectedUsed;
  };
  // 502 is all the data an old block can hold: 512 bytes less the 10-byte header.
  const Case cases[] = {
      {0, 1, 6, 0, 6},      // a leaf: copied as it is
      {0, 1, 600, 0, 502},  // used above 502
      {-1, 1, 6, 0, 502},   // negative level
      {2, 8, 6, 0, 502},    // used below first
  };
  for (const Case& c : cases) {
    uint8_t old[512] = {};
    old[0] = static_cast<uint8_t>(c.level >> 8);
    old[1] = static_cast<uint8_t>(c.level);
    old[7] = static_cast<uint8_t>(c.first);
    old[8] = static_cast<uint8_t>(c.used >> 8);
    old[9] = static_cast<uint8_t>(c.used);
    // A running pattern, so that data copied from a shifted position would fail the comparison.
    for (int i = 10; i < 512; ++i) {
      old[i] = static_cast<uint8_t>(i);
    }
    uint8_t slot[1024];
    ConvertOldBlock(old, slot);
    EXPECT_EQ((slot[0] << 8) | slot[1], c.expectedLevel & 0xFFFF) << c.used;
    EXPECT_EQ((slot[12] << 8) | slot[13], c.expectedUsed) << c.used;
    EXPECT_EQ(std::memcmp(slot + 14, old + 10, static_cast<size_t>(c.expectedUsed)), 0);
  }
}

TEST(OldLayoutConversion, AnEntryRunningPastUsedEndsTheConversion) {
  // A separator whose key claims 0x3F bytes in a 6-byte node.
  uint8_t old[512] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 10, 0x00, 0x02, 0x00, 0x05, 0x3F, 1, 2, 3, 4, 5};
  uint8_t slot[1024];
  ConvertOldBlock(old, slot);
  // The first separator grows from 4 bytes to 6 and is kept; the overlong entry after it is left
  // out.
  EXPECT_EQ((slot[12] << 8) | slot[13], 6);
}

TEST_F(BlockCacheTest, IdleFlushWaitsForQuietThenWritesOneBlockPerCall) {
  SetTickSource(FakeClock);
  OpenFileRecord* file = OpenBulk(kOpenReadWrite);
  SetSeconds(1000);
  MarkActivity();  // the busy period starts
  // Ten blocks become dirty, block 3 first, so it is also the first one written.
  for (uint32_t n = 3; n < 13; ++n) {
    Touch(file, n, 0xEE);
  }
  SetSeconds(1007);
  MarkActivity();  // last change
  const uint32_t before = CacheBlockWrites();
  // The quiet time counts from the last MarkActivity, not from the start of the busy period, so
  // nothing may be written yet.
  SetSeconds(1010);  // 3 s after the last change, 10 s into the busy period
  LocalIdleFlush();
  EXPECT_EQ(CacheBlockWrites(), before);
  SetSeconds(1012);  // 5 s after the last change
  LocalIdleFlush();
  EXPECT_EQ(CacheBlockWrites(), before + 1);
  EXPECT_EQ(ByteOnDisk(3, 1009), 0xEE);
  // One block is already written; nine more calls empty the list of ten.
  for (int i = 0; i < 9; ++i) {
    LocalIdleFlush();
  }
  EXPECT_EQ(CacheDirtyCount(), 0);
  // Writing the last dirty block does not clear the file's own flag; that takes one more call.
  EXPECT_NE(file->flags & kFileDirty, 0);
  LocalIdleFlush();  // an empty list ends with LocalFlushBuffers
  EXPECT_EQ(file->flags & kFileDirty, 0);
  // Puts the tick source back, so that later tests don't run on the frozen clock.
  SetTickSource(nullptr);
}
