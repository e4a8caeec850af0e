/*
 * Builds test trees of nested directories and data, centred on chains: a directory whose first
 * entry is a directory with the one-byte key 00, which may start with another 00, and so on.
 * MakeChainTree draws a random tree from a seed; its Generator first collects nodes in sorted
 * maps, because entries are added out of order, and then writes them out in key order as Open,
 * Data, Break and Close calls. MakeLongChainTree makes those calls directly for one fixed shape.
 * Both also record the paths of the chain directories and set the options for laying the tree out.
 */
#include "format_trees/chain_trees.h"

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace format_trees {

namespace {

using Path = std::vector<std::string>;

struct GenDir;
// Either a directory, with `contents` set and `value` unused, or data, with `contents` null.
struct GenNode {
  bool directory = false;
  std::string value;
  std::unique_ptr<GenDir> contents;
  bool breakBefore = false;       // a leaf begins with this entry
  bool breakBeforeClose = false;  // a leaf begins with this directory's closer
};
// The map orders keys as unsigned bytes, so 00 comes before every other nonempty key and FF after
// the rest. Emit relies on this order.
struct GenDir {
  std::map<std::string, GenNode> entries;
};

// Keys stay well inside the 127-byte path so that the tests can still put below them.
constexpr size_t kPathRoom = 96;

// All choices come from one random sequence, so adding, removing or moving a draw changes
// everything drawn after it for the same seed.
class Generator {
 public:
  Generator(const ChainTreeShape& shape, ChainTree* out)
      : shape_(shape), out_(out), random_(shape.seed * 2654435761u + 17) {}

  void Run() {
    for (int32_t i = 0; i < shape_.topDirectories; ++i) {
      Path at{RandomKey(true)};
      GenNode& node = top_.entries[at[0]];
      // A key drawn twice is skipped, so there may be fewer top directories than asked for.
      if (node.directory) {
        continue;
      }
      node.directory = true;
      node.contents = std::make_unique<GenDir>();
      node.breakBefore = Below(3) == 0;
      Fill(node.contents.get(), &at, 1);
    }
    // Chains inside random top directories (or at the top level).
    for (int32_t c = 0; c < shape_.chains; ++c) {
      // About one chain in four goes to the top level. A later chain may then pick that chain's
      // own directory and be added beside its 00, which stays first because random keys begin at
      // 01 or higher.
      GenDir* dir = &top_;
      Path at;
      if (!top_.entries.empty() && Below(4) != 0) {
        auto it = top_.entries.begin();
        std::advance(it, Below(static_cast<uint32_t>(top_.entries.size())));
        if (it->second.directory) {
          dir = it->second.contents.get();
          at.push_back(it->first);
        }
      }
      AddChain(dir, &at);
    }
    Emit(top_);
    std::mt19937& r = random_;
    // Gives a first fill of 400 to 1010 and a second of 120 to 1010.
    out_->options.fills = {static_cast<int32_t>(400 + r() % 611),
                           static_cast<int32_t>(120 + r() % 891)};
    out_->options.cutBeforeZeroChains = r() % 2 == 0;
    out_->options.shuffleSeed = shape_.seed;
  }

 private:
  // Gives 0 to n - 1; n must not be 0, so the shape's entriesPerDirectory and deepestChain have to
  // be at least 1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  // Each key costs its length plus one byte: {"outer", "k"} takes 6 + 2 = 8.
  static size_t PathBytes(const Path& p) {
    size_t n = 0;
    for (const std::string& c : p) {
      n += c.size() + 1;
    }
    return n;
  }

  // Keys no smaller than 01 and never beginning with FF FF: the separators of nodes that
  // begin with a closer are FF FF inside the directory, above every key there.
  std::string RandomKey(bool forDirectory) {
    // Of 100 draws, about 30 give a single byte 01 to FE, 40 give 2 to 7 letters, 15 give 2 to 7
    // arbitrary bytes, and 15 give a long key: 8 to 17 bytes for a directory, 8 to 27 for data.
    const uint32_t r = Below(100);
    if (r < 30) {
      return std::string(1, static_cast<char>(1 + Below(0xFE)));
    }
    const uint32_t length = r < 85 ? 2 + Below(6) : 8 + Below(forDirectory ? 10 : 20);
    std::string key;
    for (uint32_t i = 0; i < length; ++i) {
      key.push_back(static_cast<char>(r < 70 ? 'a' + Below(26) : 1 + Below(0xFE)));
    }
    if (static_cast<uint8_t>(key[0]) == 0xFF && key.size() > 1) {
      key[1] = 'x';
    }
    return key;
  }

  std::string RandomValue() {
    // About 8 in 100 values are empty, 52 have 1 to 40 bytes, 25 have 100 to 255, and 15 have 256
    // to 705.
    const uint32_t r = Below(100);
    const uint32_t length = r < 8    ? 0
                            : r < 60 ? 1 + Below(40)
                            : r < 85 ? 100 + Below(156)
                                     : 256 + Below(450);
    std::string v;
    for (uint32_t i = 0; i < length; ++i) {
      v.push_back(static_cast<char>(Below(256)));
    }
    return v;
  }

  // Existing data under the key is overwritten, but a directory is left as it is and null is
  // returned, so a chain or subtree is never lost to a value.
  GenNode* AddData(GenDir* dir, const std::string& key, std::string value) {
    GenNode& node = dir->entries[key];
    if (node.directory) {
      return nullptr;
    }
    node.value = std::move(value);
    node.breakBefore = Below(12) == 0;
    return &node;
  }

  // Data under the key is replaced by an empty directory, while an existing directory comes back
  // with its entries, so a caller that needs an empty one must check. The pointers stay valid as
  // siblings are added, since map nodes do not move.
  GenDir* AddDirectory(GenDir* dir, const std::string& key, GenNode** made = nullptr) {
    GenNode& node = dir->entries[key];
    if (!node.directory) {
      node = GenNode{};
      node.directory = true;
      node.contents = std::make_unique<GenDir>();
    }
    if (made != nullptr) {
      *made = &node;
    }
    return node.contents.get();
  }

  void Fill(GenDir* dir, Path* at, int depth) {
    const uint32_t n = 1 + Below(static_cast<uint32_t>(shape_.entriesPerDirectory));
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t r = Below(100);
      const std::string key = RandomKey(r >= 75);
      // With a path of 90 bytes, a 5-byte key just fits at 96 and a 6-byte key is skipped.
      if (PathBytes(*at) + key.size() + 1 > kPathRoom) {
        continue;
      }
      // Run starts at depth 1, so subdirectories are made at depths 1 and 2 and depth 3 holds data
      // only, which ends the recursion.
      if (r < 75 || depth >= 3) {
        AddData(dir, key, RandomValue());
      } else if (r < 90) {
        GenNode* node = nullptr;
        GenDir* sub = AddDirectory(dir, key, &node);
        node->breakBefore = Below(5) == 0;
        node->breakBeforeClose = Below(8) == 0;
        at->push_back(key);
        Fill(sub, at, depth + 1);
        at->pop_back();
      } else {
        // A large value's chunks, the way LocalBigPut lays them out: 01, 02, ... and FF.
        GenNode* node = nullptr;
        GenDir* sub = AddDirectory(dir, key, &node);
        const uint32_t chunks = 1 + Below(5);
        for (uint32_t c = 1; c <= chunks; ++c) {
          std::string chunk;
          for (uint32_t b = 0, len = 300 + Below(190); b < len; ++b) {
            chunk.push_back(static_cast<char>(Below(256)));
          }
          AddData(sub, std::string(1, static_cast<char>(c)), chunk);
        }
        // The explicit length of 5 keeps the zero bytes; without it the string would end at the
        // first one and be empty.
        AddData(sub, std::string(1, '\xff'), std::string("\0\0\0\x05\x00", 5));
      }
    }
  }

  // K, then 00 nested 1 to deepestChain times; the innermost holds data, and some levels of
  // the chain hold data after their inner directory 00 closes.
  void AddChain(GenDir* dir, Path* at) {
    std::string k = RandomKey(true);
    const uint32_t depth = 1 + Below(static_cast<uint32_t>(shape_.deepestChain));
    if (k.size() > 12) {
      k.resize(12);
    }
    // Each 00 level costs 2 bytes, and 20 are kept for the entries inside the innermost one. Below
    // "outer" (6 bytes) with a 12-byte key, depth 28 needs 95 and fits, while 29 needs 97 and is
    // dropped before anything is added.
    if (PathBytes(*at) + k.size() + 1 + 2 * depth + 20 > kPathRoom) {
      return;
    }
    GenNode* node = nullptr;
    GenDir* inner = AddDirectory(dir, k, &node);
    if (!inner->entries.empty()) {
      return;  // an existing directory: its first entry may not be 00
    }
    node->breakBefore = Below(10) < 7;
    node->breakBeforeClose = Below(4) == 0;
    at->push_back(k);
    out_->chainPaths.push_back(*at);
    for (uint32_t d = 0; d < depth; ++d) {
      GenNode* zero = nullptr;
      GenDir* next = AddDirectory(inner, std::string(1, '\0'), &zero);
      zero->breakBefore = Below(6) == 0;
      zero->breakBeforeClose = Below(5) == 0;
      if (Below(3) == 0) {
        // Data after the inner directory 00 closes, at this level of the chain.
        for (uint32_t i = 0, n = 1 + Below(3); i < n; ++i) {
          // Keys 01 to 7F sort after 00, so Emit writes them after the inner directory closes,
          // although they are added before it is filled.
          AddData(inner, std::string(1, static_cast<char>(1 + Below(0x7F))), RandomValue());
        }
      }
      inner = next;
      at->push_back(std::string(1, '\0'));
      out_->chainPaths.push_back(*at);
    }
    out_->innermost.push_back(*at);
    for (uint32_t i = 0, n = 1 + Below(6); i < n; ++i) {
      AddData(inner, RandomKey(false).substr(0, 10), RandomValue());
    }
    if (Below(4) == 0) {
      GenNode* sub = nullptr;
      GenDir* d = AddDirectory(inner, RandomKey(true).substr(0, 6), &sub);
      if (d->entries.empty()) {
        AddData(d, "x", RandomValue());
      }
    }
    // Drops the chain's own key and its `depth` zeros: with depth 3, {"outer", "k", 00, 00, 00}
    // goes back to {"outer"}.
    at->resize(at->size() - depth - 1);
  }

  void Emit(const GenDir& dir) {
    for (const auto& [key, node] : dir.entries) {
      // A break before an entry comes ahead of its Open or Data; one before the closer comes after
      // all the directory's contents.
      if (node.breakBefore) {
        out_->entries.Break();
      }
      if (!node.directory) {
        out_->entries.Data(key, node.value);
        continue;
      }
      out_->entries.Open(key);
      Emit(*node.contents);
      if (node.breakBeforeClose) {
        out_->entries.Break();
      }
      out_->entries.Close();
    }
  }

  ChainTreeShape shape_;
  ChainTree* out_;
  std::mt19937 random_;
  GenDir top_;
};

}  // namespace

ChainTree MakeChainTree(const ChainTreeShape& shape) {
  ChainTree tree;
  Generator(shape, &tree).Run();
  return tree;
}

ChainTree MakeLongChainTree(int32_t depth, int32_t before, int32_t inD) {
  ChainTree tree;
  // Seeded from the arguments, so the same three numbers repeat the same values.
  std::mt19937 random(static_cast<uint32_t>(depth * 7919 + before * 31 + inD));
  auto bytes = [&random](size_t n) {
    std::string v;
    for (size_t i = 0; i < n; ++i) {
      v.push_back(static_cast<char>(random() % 256));
    }
    return v;
  };
  Entries& e = tree.entries;
  e.Open("outer");
  for (int32_t i = 0; i < before; ++i) {
    char key[16];
    // No map sorts the entries here, so the keys must be made in ascending order; the zero padding
    // keeps them so up to a9999, and all of them come before "k".
    std::snprintf(key, sizeof key, "a%04d", i);
    e.Data(key, bytes(120));
  }
  e.Open("k");
  Path at{"outer", "k"};
  tree.chainPaths.push_back(at);
  for (int32_t d = 0; d < depth; ++d) {
    e.Open(std::string(1, '\0'));
    at.push_back(std::string(1, '\0'));
    tree.chainPaths.push_back(at);
  }
  tree.innermost.push_back(at);
  e.Open("D");
  at.push_back("D");
  tree.chainPaths.push_back(at);
  for (int32_t i = 0; i < inD; ++i) {
    // The keys ascend and leave unused ones between neighbours: i = 0 gives 01 01, i = 1 gives 01
    // 03, i = 124 gives 01 F9 and i = 125 gives 02 01.
    const char key[2] = {static_cast<char>(1 + i / 125), static_cast<char>(1 + 2 * (i % 125))};
    e.Data(std::string(key, 2), bytes(300));
  }
  e.Close();
  // With D's closer before this loop and k's after it, depth + 2 directories close in a row; "zz"
  // then lands in "outer".
  for (int32_t d = 0; d < depth; ++d) {
    e.Close();
  }
  e.Close();
  e.Data("zz", bytes(40));
  e.Close();
  tree.options.fills = {1010, 200};
  tree.options.cutBeforeZeroChains = true;
  return tree;
}

}  // namespace format_trees
