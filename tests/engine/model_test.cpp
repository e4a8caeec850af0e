// The quick pass of the model-based random test: a few seeds of a few thousand operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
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

// Trees of engine_long's shape (eight top directories, eight chains, 14 entries in each)
// whose long runs met a fault, each run with engine_long's settings up to just past the
// operation that showed it, with a full comparison every 25 operations. Like engine_long,
// these runs take a separator above its node's first entry for the note it is.
struct LongRunTree {
  uint32_t seed;
  int64_t operations;
};

void PrintTo(const LongRunTree& run, std::ostream* out) {
  *out << "tree " << run.seed << ", " << run.operations << " operations";
}

class ModelFromLongRunTree : public ::testing::TestWithParam<LongRunTree> {};

TEST_P(ModelFromLongRunTree, RandomOperationsMatchTheModel) {
  const ScratchFolder folder("engine-model-long-tree");
  ASSERT_FALSE(folder.path().empty()) << "no scratch folder could be made";
  format_trees::ChainTreeShape shape;
  shape.seed = GetParam().seed;
  shape.topDirectories = 8;
  shape.chains = 8;
  shape.entriesPerDirectory = 14;
  const format_trees::ChainTree tree = format_trees::MakeChainTree(shape);
  ModelRunConfig config;
  config.seed = GetParam().seed;
  config.operations = GetParam().operations;
  config.checkEvery = 25;
  config.structureEvery = 5;
  config.maxEntries = 1500;
  config.compactionsPerMille = 10;
  config.separatorAboveFirstEntryIsNote = true;
  config.startTree = &tree;
  config.directory = folder.path().string() + kPathSeparator;
  const ModelRunResult result = RunModel(config);
  EXPECT_TRUE(result.ok) << "tree " << GetParam().seed << ": " << result.failure;
}

// A pointer to a directory K/00 scoped after the separator [K,00] of a node that begins
// with K's opener, outside the directory, once the directory spread over leaves: lookups
// through it missed (3, 152, 315, 455), walks and puts through it found or stored entries
// beside K (394, 447, 487, 499).
INSTANTIATE_TEST_SUITE_P(PointerScopeTrees, ModelFromLongRunTree,
                         ::testing::Values(LongRunTree{3, 800}, LongRunTree{152, 1050},
                                           LongRunTree{315, 600}, LongRunTree{394, 75},
                                           LongRunTree{447, 775}, LongRunTree{455, 400},
                                           LongRunTree{487, 400}, LongRunTree{499, 475}),
                         [](const ::testing::TestParamInfo<LongRunTree>& run) {
                           return "tree" + std::to_string(run.param.seed);
                         });

}  // namespace
