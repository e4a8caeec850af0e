// What shutdown and start-up set back in the engine's process-wide state, and what lasts the
// whole process: the cache and the id table start afresh, while the change count, the open
// serial, the hooks, the last leaf's count and the write watch carry on, so that a count taken
// before a restart stays comparable and a host's hooks need not be installed again.
#include "engine/cache/block_cache.h"
#include "engine/engine_failure.h"
#include "engine/id_table.h"
#include "engine/progress_hooks.h"
#include "engine/read/last_leaf.h"
#include "engine_test_env.h"

namespace {

constexpr int32_t kSixtyFourKB = 64;  // 64 * 1024 / 1124 buffers

class EngineStateTest : public EngineTest {
 protected:
  void TearDown() override {
    SetProgressHooks(nullptr);
    SetCacheSettingsHooks(nullptr, nullptr);
    EngineTest::TearDown();
  }
};

}  // namespace

TEST_F(EngineStateTest, ShutdownAndStartSetBackTheCacheAndTheIdTableOnly) {
  static const ProgressHooks hooks{};
  SetProgressHooks(&hooks);
  SetCacheSettingsHooks([](const char*, const char*, int32_t) { return kSixtyFourKB; }, nullptr);

  const EngineId id = Create("a.qb5");
  OpenFileRecord* file = LocalGetFilePtr(id);
  ASSERT_NE(file, nullptr);
  WatchWrites(file, 1);
  for (int i = 0; i < 40; ++i) {
    PutRaw(id, KeyPath({std::string(1, static_cast<char>('A' + i))}), fixture::Bytes(20, 7));
  }
  const uint32_t serial = file->openSerial;
  LocalFreeId(id);  // closes: the root and the leaves are written
  const uint32_t writes = CacheBlockWrites();
  const uint32_t changes = CacheChangeCount();
  const uint32_t searches = LastLeafSearchCount();
  const uint64_t watched = WatchedWrites();
  ASSERT_GT(writes, 0u);
  ASSERT_NE(watched, 0u);

  StopTestEngine();
  EXPECT_EQ(CacheBufferCount(), 0);
  EXPECT_EQ(CacheDirtyCount(), 0);
  EXPECT_EQ(CacheBlockWrites(), writes) << "the disposal keeps the count; the next start sets it";
  EXPECT_EQ(IdHighWaterMark(), 0);
  EXPECT_EQ(IdEntryOf(1), nullptr);

  ASSERT_TRUE(StartTestEngine(200));
  EXPECT_EQ(CacheBlockWrites(), 0u);
  EXPECT_EQ(CacheBufferCount(), kSixtyFourKB * 1024 / 1124) << "the settings hooks were lost";
  EXPECT_EQ(CacheChangeCount(), changes);
  EXPECT_EQ(LastLeafSearchCount(), searches);
  EXPECT_EQ(WatchedWrites(), watched);
  EXPECT_EQ(InstalledProgressHooks(), &hooks);
  EXPECT_EQ(NextOpenSerial(), serial + 1) << "the open serial started again";
  EngineId first = 0;
  LocalGetNewId(&first);
  EXPECT_EQ(first, 1);
  RecordedFailures().clear();
  ReportFailure(nullptr, kHookNoFreeId);
  EXPECT_TRUE(FailureWasTold(kHookNoFreeId)) << "the failure hook was lost";
}

TEST_F(EngineStateTest, ASecondIdTableIsRefusedAndTheFirstKept) {
  EngineId taken = 0;
  LocalGetNewId(&taken);
  ASSERT_EQ(taken, 1);
  EXPECT_FALSE(InitVORM(5));
  EXPECT_NE(IdEntryOf(taken), nullptr);
  EngineId next = 0;
  LocalGetNewId(&next);
  EXPECT_EQ(next, 2);
}

TEST_F(EngineStateTest, TheSizedCacheWritesWhatIsDirtyAndCountsItsWritesAfresh) {
  const EngineId id = Create("b.qb5");
  ASSERT_GT(CacheDirtyCount(), 0);
  ASSERT_TRUE(InitCachePart2());
  EXPECT_EQ(CacheDirtyCount(), 0);
  EXPECT_EQ(CacheBlockWrites(), 0u);
  const fixture::Bytes bytes = ReadBytes("b.qb5");
  ASSERT_GE(bytes.size(), 4096u);
  EXPECT_EQ(bytes[2049], 1) << "the root was not written first";  // block 1's level
  LocalFreeId(id);
}
