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

// The same random operations on top of files laid out by the product's separator rules
// (the format tree writer, not this engine), concentrated on their chains of directories
// 00: puts, big puts, directories made and deleted whole, leaf merges and compactions, with
// the structural check every few steps.
class ModelFromChainTree : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ModelFromChainTree, RandomOperationsMatchTheModel) {
  const ScratchFolder folder("engine-model-tree");
  ASSERT_FALSE(folder.path().empty()) << "no scratch folder could be made";
  format_trees::ChainTreeShape shape;
  shape.seed = GetParam();
  const format_trees::ChainTree tree = format_trees::MakeChainTree(shape);
  ModelRunConfig config;
  config.seed = GetParam();
  config.operations = 400;
  config.checkEvery = 50;
  config.structureEvery = 5;
  config.maxEntries = 1500;
  config.compactionsPerMille = 15;
  config.startTree = &tree;
  config.directory = folder.path().string() + kPathSeparator;
  const ModelRunResult result = RunModel(config);
  EXPECT_TRUE(result.ok) << "tree " << GetParam() << ": " << result.failure;
  EXPECT_GT(result.startStats.zeroChainsEntered, 0) << "the tree holds no further-rule separator";
}

// Twelve trees in a row, and some further ones whose runs once met faults of the engine.
INSTANTIATE_TEST_SUITE_P(Trees, ModelFromChainTree, ::testing::Range(1u, 13u));
INSTANTIATE_TEST_SUITE_P(FaultTrees, ModelFromChainTree,
                         ::testing::Values(45u, 50u, 54u, 61u, 96u));

}  // namespace
