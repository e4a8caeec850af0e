// The quick pass of the model-based random test: a few seeds of a few thousand operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/scratch_folder.h"
#include "engine/model_harness.h"
#include "fslayer/file_specs.h"

namespace {

TEST(ModelTest, RandomOperationsMatchTheModel) {
  const ScratchFolder folder("engine-model");
  ASSERT_FALSE(folder.path().empty()) << "no scratch folder could be made";
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    ModelRunConfig config;
    config.seed = seed;
    config.operations = 3000;
    config.checkEvery = 100;
    if (const char* every = std::getenv("ZUZ_MODEL_CHECK_EVERY")) {
      config.checkEvery = std::atoi(every);  // 1 finds the first step that goes wrong
    }
    config.maxEntries = 1500;
    config.directory = folder.path().string() + kPathSeparator;
    const ModelRunResult result = RunModel(config);
    EXPECT_TRUE(result.ok) << result.failure;
    if (!result.ok) {
      return;
    }
    EXPECT_GE(result.maxLevels, 1);
  }
}

}  // namespace
