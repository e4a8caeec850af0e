// vormtool longchain FILE DEPTH BEFORE IN_D: writes a new database laid out by the product's
// rules of separators over one long chain of DEPTH directories 00 (see MakeLongChainTree):
// outer/K/00/.../00/D, with BEFORE entries in outer ahead of K and IN_D entries in D.
#include <cstdio>
#include <cstdlib>

#include "format_trees/chain_trees.h"
#include "verbs.h"

namespace {

int RunLongChain(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vormtool longchain FILE DEPTH BEFORE IN_D\n");
    return kExitUnusable;
  }
  const format_trees::ChainTree tree =
      format_trees::MakeLongChainTree(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  format_trees::WrittenTree written;
  if (!format_trees::WriteFormatTree(tree.entries, tree.options, &written)) {
    std::fprintf(stderr, "vormtool longchain: no sound layout: %s\n", written.error.c_str());
    return kExitNegative;
  }
  if (!format_trees::SaveFormatTree(argv[1], written)) {
    std::fprintf(stderr, "vormtool longchain: %s: cannot be written\n", argv[1]);
    return kExitUnusable;
  }
  std::printf("%d blocks, root level %d, further rule %d\n", written.stats.blocks,
              written.stats.levels, written.stats.zeroChainsEntered);
  return kExitOk;
}

}  // namespace

ZUZ_VERB("longchain",
         "FILE DEPTH BEFORE IN_D   one long chain of directories 00, by the product's rules",
         RunLongChain);
