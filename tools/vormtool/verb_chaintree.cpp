// vormtool chaintree FILE SEED [CHAINS [DEEPEST [TOPDIRS [ENTRIES]]]]: writes a new database
// laid out by the product's rules of separators (not by this engine), over a random key
// space with chains of directories 00 drawn from SEED; prints what the writer did. The
// engine tests start from the same files.
#include <cstdio>
#include <cstdlib>

#include "format_trees/chain_trees.h"
#include "verbs.h"

namespace {

int RunChainTree(int argc, char** argv) {
  if (argc < 3 || argc > 7) {
    std::fprintf(stderr,
                 "usage: vormtool chaintree FILE SEED [CHAINS [DEEPEST [TOPDIRS [ENTRIES]]]]\n");
    return kExitUnusable;
  }
  format_trees::ChainTreeShape shape;
  shape.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (argc > 3) {
    shape.chains = std::atoi(argv[3]);
  }
  if (argc > 4) {
    shape.deepestChain = std::atoi(argv[4]);
  }
  if (argc > 5) {
    shape.topDirectories = std::atoi(argv[5]);
  }
  if (argc > 6) {
    shape.entriesPerDirectory = std::atoi(argv[6]);
  }
  const format_trees::ChainTree tree = format_trees::MakeChainTree(shape);
  format_trees::WrittenTree written;
  if (!format_trees::WriteFormatTree(tree.entries, tree.options, &written)) {
    std::fprintf(stderr, "vormtool chaintree: no sound layout: %s\n", written.error.c_str());
    return kExitNegative;
  }
  if (!format_trees::SaveFormatTree(argv[1], written)) {
    std::fprintf(stderr, "vormtool chaintree: %s: cannot be written\n", argv[1]);
    return kExitUnusable;
  }
  const format_trees::WriterStats& s = written.stats;
  std::printf(
      "%d blocks, root level %d, fills %d/%d, further rule %d (ordinary %d, entered anew %d, "
      "opener or closer after the match %d, naming no right sibling %d), made way %d, equal to the "
      "left node's last entry %d, "
      "closer-first nodes %d\n",
      s.blocks, s.levels, tree.options.fills[0], tree.options.fills[1], s.zeroChainsEntered,
      s.zeroChainsOrdinary, s.enteredAnew, s.openFollowers, s.siblingMismatches, s.madeWay,
      s.equalToLeftLast, s.closerFirstNodes);
  return kExitOk;
}

}  // namespace

ZUZ_VERB("chaintree",
         "FILE SEED [CHAINS [DEEPEST [TOPDIRS [ENTRIES]]]]   a file laid out by the product's "
         "separator rules",
         RunChainTree);
