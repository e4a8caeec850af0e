// Random product-shaped key spaces for the format tree writer, with chains of directories 00:
// directories K whose first entry is the directory 00, whose first entry is again 00, and so
// on, holding data at the innermost level and sometimes after an inner directory closes.
// Leaves are made to begin with such a K (and with an inner 00, and with closers inside the
// chain), so that the index levels above hold separators made by the further rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format_trees/format_tree_writer.h"

namespace format_trees {

struct ChainTreeShape {
  uint32_t seed = 1;
  int32_t topDirectories = 5;
  int32_t chains = 4;        // directories K that begin with a chain of directories 00
  int32_t deepestChain = 8;  // directories 00 in a chain, at most
  int32_t entriesPerDirectory = 10;
};

struct ChainTree {
  Entries entries;
  WriterOptions options;  // fills and block order drawn from the seed as well
  // Every K of a chain, and every directory 00 inside it, as paths of components.
  std::vector<std::vector<std::string>> chainPaths;
  // The innermost directory 00 of every chain.
  std::vector<std::vector<std::string>> innermost;
};

ChainTree MakeChainTree(const ChainTreeShape& shape);

// One long chain: the top directory "outer" holds `before` entries, then the directory "k"
// whose first entry begins a chain of `depth` directories 00; the innermost begins with the
// directory "D", which holds `inD` entries of 300 bytes (two-byte keys 01 01, 01 03, ...), and the
// chain's directories close after it. Leaves are full, index nodes hold about 200 bytes and
// begin at every opener followed by the directory 00: the level-1 node that begins with k's
// opener is entered in level 2 by the further rule, under outer/k/00.../D/00, inside the
// directory D of level 2. `chainPaths` holds outer/k, outer/k/00, ... and the path of D.
ChainTree MakeLongChainTree(int32_t depth, int32_t before, int32_t inD);

}  // namespace format_trees
