// A block read that keeps failing is tried a bounded number of times, each failure told to
// the hook, and then ends as damage. Natively only: the file is cut behind the engine's back,
// which Windows does not allow while the engine holds it open.
#include <filesystem>

#include "engine/cache/block_cache.h"
#include "engine_test_env.h"

TEST_F(EngineTest, AFailingBlockReadIsRetriedABoundedNumberOfTimes) {
  WriteImage("cut.qb5", fixture::TwoLevelTree());
  const EngineId id = Open("cut.qb5", kOpenReadOnly);
  ASSERT_NE(id, 0);
  std::filesystem::resize_file(PathOf("cut.qb5"), 4 * 1024);  // leaves 3 and 4 are gone
  RecordedFailures().clear();
  uint8_t value[256];
  EXPECT_FALSE(LocalGet(id, Path({fixture::Key("r"), {0x01}}).data(), value, nullptr));
  int reads = 0;
  for (int16_t code : RecordedFailures()) {
    reads += code == kHookReadFailed ? 1 : 0;
  }
  EXPECT_EQ(reads, kTransferAttempts);
  EXPECT_TRUE(LocalIsDamaged(id));
}
