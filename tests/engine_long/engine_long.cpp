// The long run of the model-based random test. Arguments: number of seeds (from 1), operations
// per seed, and the entry count above which deletions are favoured (larger gives deeper
// trees), the operations between full comparisons, how many operations first mostly put (a
// deep tree before the mixed run), and the runs of ascending Puts per thousand operations.
// The structural check alone runs ten times as often as the full comparison. Prints one line
// per seed and exits 1 at the first difference from the model.
//
// With --trees first, every seed starts from a file laid out by the product's separator rules
// (the format tree writer) over a key space with chains of directories 00, and the paths
// keep near those chains; --trees-from N starts the seeds at N, and --keep-going runs every
// seed even after a failure (the summary counts the failures). --above-first-is-note leaves a
// separator above its node's first entry out of the findings (see model_harness.h).
// --shape CHAINS,DEEPEST,TOPDIRS,ENTRIES sets the key space of the trees (implies --trees);
// without it they have 8 chains of at most 8 directories 00, 8 top directories and 14 entries
// per directory. A shape that is not four positive numbers is refused.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/model_harness.h"
#include "fslayer/file_specs.h"

int main(int argc, char** argv) {
  bool trees = false;
  bool keepGoing = false;
  bool aboveFirstIsNote = false;
  uint32_t firstSeed = 1;
  format_trees::ChainTreeShape shape;
  shape.topDirectories = 8;
  shape.chains = 8;
  shape.entriesPerDirectory = 14;
  while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
    if (std::strcmp(argv[1], "--trees") == 0) {
      trees = true;
    } else if (std::strcmp(argv[1], "--above-first-is-note") == 0) {
      aboveFirstIsNote = true;
    } else if (std::strcmp(argv[1], "--keep-going") == 0) {
      keepGoing = true;
    } else if (std::strcmp(argv[1], "--trees-from") == 0 && argc > 2) {
      trees = true;
      firstSeed = static_cast<uint32_t>(std::atoi(argv[2]));
      --argc;
      ++argv;
    } else if (std::strcmp(argv[1], "--shape") == 0 && argc > 2) {
      trees = true;
      if (std::sscanf(argv[2], "%d,%d,%d,%d", &shape.chains, &shape.deepestChain,
                      &shape.topDirectories, &shape.entriesPerDirectory) != 4 ||
          shape.chains < 1 || shape.deepestChain < 1 || shape.topDirectories < 1 ||
          shape.entriesPerDirectory < 1) {
        std::fprintf(stderr, "engine_long: --shape wants CHAINS,DEEPEST,TOPDIRS,ENTRIES\n");
        return 2;
      }
      --argc;
      ++argv;
    } else {
      std::fprintf(stderr, "engine_long: unknown flag %s\n", argv[1]);
      return 2;
    }
    --argc;
    ++argv;
  }
  const uint32_t seeds = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 4;
  const int64_t operations = argc > 2 ? std::atoll(argv[2]) : 1000000;
  const int32_t maxEntries = argc > 3 ? std::atoi(argv[3]) : 20000;
  std::string dir = std::filesystem::temp_directory_path().string();
  if (dir.empty() || dir.back() != kPathSeparator) {
    dir.push_back(kPathSeparator);
  }
  int64_t total = 0;
  int failures = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (uint32_t seed = firstSeed; seed < firstSeed + seeds; ++seed) {
    ModelRunConfig config;
    config.seed = 1000 + seed;
    config.separatorAboveFirstEntryIsNote = aboveFirstIsNote;
    format_trees::ChainTree tree;
    if (trees) {
      shape.seed = seed;
      tree = format_trees::MakeChainTree(shape);
      config.seed = seed;
      config.startTree = &tree;
      config.compactionsPerMille = 10;
    }
    config.operations = operations;
    config.checkEvery = argc > 4 ? std::atoi(argv[4]) : 5000;
    config.structureEvery = std::max(config.checkEvery / 10, 10);
    config.growthOperations = argc > 5 ? std::atoll(argv[5]) : 0;
    config.ascendingRunsPerMille = argc > 6 ? std::atoi(argv[6]) : 0;
    config.maxEntries = maxEntries;
    config.directory = dir;
    const auto start = std::chrono::steady_clock::now();
    const ModelRunResult result = RunModel(config);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %u: %lld operations, %lld full checks, root level %d, %d blocks, %.1f s%s\n",
                trees ? "tree" : "seed", config.seed, static_cast<long long>(result.operationsDone),
                static_cast<long long>(result.checks), result.maxLevels, result.maxBlocks, seconds,
                result.ok ? "" : " FAILED");
    if (trees) {
      const format_trees::WriterStats& w = result.startStats;
      std::printf(
          "  shape %d,%d,%d,%d start: %d blocks, root level %d, further rule %d, closer-first "
          "nodes %d\n",
          shape.chains, shape.deepestChain, shape.topDirectories, shape.entriesPerDirectory,
          w.blocks, w.levels, w.zeroChainsEntered, w.closerFirstNodes);
    }
    std::fflush(stdout);
    total += result.operationsDone;
    if (!result.ok) {
      std::printf("%s\n", result.failure.c_str());
      ++failures;
      if (!keepGoing) {
        return 1;
      }
    }
  }
  if (failures > 0) {
    std::printf("%d of %u seeds differ from the model\n", failures, seeds);
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("all seeds agree with the model: %lld operations in %.1f s\n",
              static_cast<long long>(total), seconds);
  return 0;
}
