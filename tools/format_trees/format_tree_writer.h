// A writer of database files laid out the way the product's own engine lays them out, made
// without the engine's separator or insert code so that a fault there cannot hide in the
// files the tests start from.
//
// The caller gives the whole key space in order: data entries (key, value), openers and
// closers of directories, and optional breaks (the next entry begins a new leaf). The writer
// adds the version entry in front and the top level's closer at the end, cuts the sequence
// into leaves filled to a given fill (each leaf begins with the openers of the directories
// open at its start, its context prefix), and builds each index level above by entering the
// nodes of the level below, left to right, as the product enters a new node:
//   - a node whose first own entry is the data entry k: its context path, then k;
//   - an opener K: the context path, K, and the component 00;
//   - a closer: the context path (which still holds the directory that closes), then FF FF;
//   - an opener K whose next entry opens the directory 00: when the level above already has
//     an entry under context + K + 00, the entry that follows it there is entered anew, and
//     the path runs through every directory 00 the node opens and ends with what comes after
//     them: a closer FF FF, a data entry its key, an opener of another key that key and 00.
//     Otherwise the ordinary path serves.
// An entry found under the path that names the node itself is replaced. Everything else
// that would put two entries under one key (two nodes under one path, a data entry where a
// directory is needed) is refused with the reason: the file would not be sound.
//
// Blocks: the root is block 1 (prev 0, no free blocks; next the highest block), the
// leftmost leaf block 2, the others from 3 on in level order from the leaves up, or shuffled.
// Header fields are written big-endian; the 2048-byte file header is the engine's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace format_trees {

enum class ItemKind : uint8_t { kData, kOpener, kCloser, kBreak };

struct Item {
  ItemKind kind = ItemKind::kData;
  std::string key;
  std::string value;  // data entries only; up to 1010 bytes less the entry's header
};

// The key space in its order: within a directory, keys strictly ascending as unsigned bytes.
class Entries {
 public:
  Entries& Data(std::string key, std::string value = std::string());
  Entries& Open(std::string key);
  Entries& Close();
  // The next entry begins a new leaf (when the leaf so far can end there).
  Entries& Break();
  const std::vector<Item>& items() const { return items_; }

 private:
  std::vector<Item> items_;
};

enum class SeparatorRule : uint8_t {
  kRoot,       // the root has no separator
  kDataEntry,  // context + key
  kOpener,     // context + K + 00
  kCloser,     // context + FF FF
  kZeroChain,  // context + K + the directories 00 + what follows them
};

struct NodeLayout {
  int32_t block = 0;
  // The path of its separator in the level above, component by component.
  std::vector<std::string> separator;
  SeparatorRule rule = SeparatorRule::kRoot;
};

struct WriterOptions {
  // Bytes of the data area to fill, per level from the leaves up; the last one serves every
  // level above. A node holds at least one own entry, and never only openers, whatever the
  // fill (the hard limit is 1010).
  std::vector<int32_t> fills{1010};
  // Index levels also begin a new node at an opener whose next entry opens the directory
  // 00 (once the node has reached a quarter of its fill), so that the further rule is met
  // at every level and not only where a fill happens to end there.
  bool cutBeforeZeroChains = false;
  // Nonzero: blocks other than 1 and 2 get numbers in a random order from this seed.
  uint32_t shuffleSeed = 0;
};

struct WriterStats {
  int32_t levels = 0;  // the root's level
  int32_t blocks = 0;
  int32_t zeroChainsEntered = 0;   // the further rule found the entry above and was applied
  int32_t zeroChainsOrdinary = 0;  // it did not: the ordinary path served
  int32_t enteredAnew = 0;         // entries after the match entered anew
  int32_t openFollowers = 0;       // the entry after the match was an opener or a closer
  int32_t closerFirstNodes = 0;
  int32_t madeWay = 0;  // an older separator made way for a directory and was entered anew
  int32_t siblingMismatches = 0;  // the entry after the match named a node not the next one
  // Separators equal to the last entry of the node to their left (see EnterAll).
  int32_t equalToLeftLast = 0;
};

struct WrittenTree {
  std::vector<uint8_t> file;
  std::vector<std::vector<NodeLayout>> levels;  // levels[0]: the leaves, left to right
  WriterStats stats;
  std::string error;  // why no file was written
};

// REQUIRES: nothing; a refused layout leaves out->file empty and says why in out->error.
[[nodiscard]] bool WriteFormatTree(const Entries& entries, const WriterOptions& options,
                                   WrittenTree* out);
[[nodiscard]] bool SaveFormatTree(const std::string& path, const WrittenTree& tree);

// The value of the version entry that begins every file of the current layout.
std::string VersionEntryValue();

}  // namespace format_trees
