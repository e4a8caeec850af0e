#include "format_trees/format_tree_writer.h"

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "engine/database_header.h"

namespace format_trees {

Entries& Entries::Data(std::string key, std::string value) {
  items_.push_back(Item{ItemKind::kData, std::move(key), std::move(value)});
  return *this;
}

Entries& Entries::Open(std::string key) {
  items_.push_back(Item{ItemKind::kOpener, std::move(key), std::string()});
  return *this;
}

Entries& Entries::Close() {
  items_.push_back(Item{ItemKind::kCloser, std::string(), std::string()});
  return *this;
}

Entries& Entries::Break() {
  items_.push_back(Item{ItemKind::kBreak, std::string(), std::string()});
  return *this;
}

std::string VersionEntryValue() {
  return std::string(1, '\0') + kCurrentMagic;
}

namespace {

constexpr int32_t kDataArea = 1010;
constexpr int32_t kBlockBytes = 1024;
constexpr int32_t kFileHeaderBytes = 2048;
constexpr int32_t kLongValue = 256;  // values from this length on carry the long-value mark
constexpr int kDeepestReentry = 64;

using Path = std::vector<std::string>;

const std::string kZero(1, '\0');
const std::string kAfterAll("\xff\xff", 2);

// An entry of one level: in the leaves as the caller gave it, in an index level a separator
// whose value is the child's provisional number (`child`, numbered level by level).
struct LevelItem {
  ItemKind kind = ItemKind::kData;
  std::string key;
  std::string value;
  int32_t child = -1;
};

bool IsOpenerOf(const LevelItem& item, const std::string& key) {
  return item.kind == ItemKind::kOpener && item.key == key;
}

int32_t EncodedSize(const LevelItem& item) {
  const auto key = static_cast<int32_t>(item.key.size());
  switch (item.kind) {
    case ItemKind::kOpener:
      return 1 + key;
    case ItemKind::kCloser:
      return 1;
    default:
      break;
  }
  const auto value = static_cast<int32_t>(item.child >= 0 ? 4 : item.value.size());
  if (value == 0) {
    return 1 + key;
  }
  const int32_t header = key == 1 && static_cast<uint8_t>(item.key[0]) <= 0x3F ? 1 : 1 + key;
  return value >= kLongValue ? 1 + header + 2 + value : header + 1 + value;
}

void PutBig16(std::vector<uint8_t>* out, int32_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}

void PutBig32(std::vector<uint8_t>* out, int32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<uint8_t>(v >> shift));
  }
}

// Tag forms: 00-3F key of that many bytes, then length and value; 40-7F the one-byte key
// tag & 3F, then length and value; 80-BF an empty value; C1-FE an opener; C0 a closer. A
// value of 256 bytes or more is preceded by FF and has a two-byte length.
void EncodeItem(const LevelItem& item, const std::vector<int32_t>& blockOf,
                std::vector<uint8_t>* out) {
  const auto key = static_cast<uint8_t>(item.key.size());
  if (item.kind == ItemKind::kCloser) {
    out->push_back(0xC0);
    return;
  }
  if (item.kind == ItemKind::kOpener) {
    out->push_back(static_cast<uint8_t>(0xC0 + key));
    out->insert(out->end(), item.key.begin(), item.key.end());
    return;
  }
  std::vector<uint8_t> value;
  if (item.child >= 0) {
    PutBig32(&value, blockOf[static_cast<size_t>(item.child)]);
  } else {
    value.assign(item.value.begin(), item.value.end());
  }
  if (value.empty()) {
    out->push_back(static_cast<uint8_t>(0x80 + key));
    out->insert(out->end(), item.key.begin(), item.key.end());
    return;
  }
  const bool isLong = value.size() >= static_cast<size_t>(kLongValue);
  if (isLong) {
    out->push_back(0xFF);
  }
  if (key == 1 && static_cast<uint8_t>(item.key[0]) <= 0x3F) {
    out->push_back(static_cast<uint8_t>(0x40 + static_cast<uint8_t>(item.key[0])));
  } else {
    out->push_back(key);
    out->insert(out->end(), item.key.begin(), item.key.end());
  }
  if (isLong) {
    PutBig16(out, static_cast<int32_t>(value.size()));
  } else {
    out->push_back(static_cast<uint8_t>(value.size()));
  }
  out->insert(out->end(), value.begin(), value.end());
}

std::string Hex(const std::string& s) {
  std::string out;
  char two[3];
  for (unsigned char c : s) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out.empty() ? "''" : out;
}

std::string ShowPath(const Path& path) {
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) {
      out += ',';
    }
    out += Hex(path[i]);
  }
  return out + "]";
}

// One node of a level: the openers open where it begins (its context prefix, as positions
// in the level's sequence) and its own entries [begin, end).
struct CutNode {
  std::vector<size_t> prefix;
  size_t begin = 0;
  size_t end = 0;
};

struct Level {
  std::vector<LevelItem> items;
  std::vector<bool> breakBefore;
  std::vector<CutNode> nodes;
  int32_t firstId = 0;  // provisional number of nodes[0]
  std::vector<Path> separators;
  std::vector<SeparatorRule> rules;
};

bool BeginsZeroChain(const std::vector<LevelItem>& items, size_t i) {
  return i + 1 < items.size() && items[i].kind == ItemKind::kOpener &&
         IsOpenerOf(items[i + 1], kZero);
}

// Cuts a level's sequence into nodes of about `fill` bytes. A node ends only where it holds
// an own entry that is not an opener: a node of nothing but openers would have the
// ordinary path K/00 as a data entry while the nodes after it are entered inside K,
// under the same key.
bool CutLevel(Level* level, int32_t fill, bool cutBeforeZeroChains, std::string* error) {
  const std::vector<LevelItem>& items = level->items;
  std::vector<size_t> open;
  size_t i = 0;
  while (i < items.size()) {
    CutNode node;
    node.prefix = open;
    node.begin = i;
    int32_t used = 0;
    for (size_t p : open) {
      used += EncodedSize(items[p]);
    }
    bool onlyOpeners = true;
    for (; i < items.size(); ++i) {
      const int32_t size = EncodedSize(items[i]);
      if (i > node.begin && !onlyOpeners &&
          ((level->breakBefore.size() > i && level->breakBefore[i]) || used + size > fill ||
           (cutBeforeZeroChains && BeginsZeroChain(items, i) && used >= fill / 4))) {
        break;
      }
      if (used + size > kDataArea) {
        *error = "an entry of " + std::to_string(size) + " bytes after a context prefix of " +
                 std::to_string(used) + " does not fit in a node";
        return false;
      }
      used += size;
      if (items[i].kind != ItemKind::kOpener) {
        onlyOpeners = false;
      }
      if (items[i].kind == ItemKind::kOpener) {
        open.push_back(i);
      } else if (items[i].kind == ItemKind::kCloser && !open.empty()) {
        open.pop_back();
      }
    }
    node.end = i;
    level->nodes.push_back(node);
  }
  return true;
}

// The separators of one index level while it is being built: nested directories whose data
// entries name children.
struct IndexDir;
struct IndexEntry {
  int32_t child = -1;
  std::unique_ptr<IndexDir> dir;  // set for a directory
};
struct IndexDir {
  std::map<std::string, IndexEntry> entries;  // std::string orders as unsigned bytes
};

enum class Found : uint8_t { kAbsent, kData, kDirectory, kBlocked };

struct SearchResult {
  Found found = Found::kAbsent;
  IndexDir* holder = nullptr;  // the directory holding the entry found or blocking
  std::string key;
  int32_t child = -1;
  size_t depth = 0;  // the component of the path at which the entry stands
};

// A search of the level above for a whole path; kBlocked when a component before the last
// names a data entry, where the path needs a directory.
SearchResult Search(IndexDir* top, const Path& path) {
  SearchResult r;
  IndexDir* dir = top;
  for (size_t i = 0; i < path.size(); ++i) {
    auto it = dir->entries.find(path[i]);
    if (it == dir->entries.end()) {
      return r;
    }
    r.holder = dir;
    r.key = path[i];
    r.depth = i;
    r.child = it->second.child;
    if (i + 1 == path.size()) {
      r.found = it->second.dir ? Found::kDirectory : Found::kData;
      return r;
    }
    if (!it->second.dir) {
      r.found = Found::kBlocked;
      return r;
    }
    dir = it->second.dir.get();
  }
  return r;
}

bool InsertPath(IndexDir* top, const Path& path, int32_t child) {
  IndexDir* dir = top;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    IndexEntry& e = dir->entries[path[i]];
    if (!e.dir) {
      if (e.child >= 0) {
        return false;
      }
      e.dir = std::make_unique<IndexDir>();
    }
    dir = e.dir.get();
  }
  IndexEntry& last = dir->entries[path.back()];
  if (last.dir || last.child >= 0) {
    return false;
  }
  last.child = child;
  return true;
}

void Flatten(const IndexDir& dir, std::vector<LevelItem>* out) {
  for (const auto& [key, e] : dir.entries) {
    if (e.dir) {
      out->push_back(LevelItem{ItemKind::kOpener, key, std::string(), -1});
      Flatten(*e.dir, out);
      out->push_back(LevelItem{ItemKind::kCloser, std::string(), std::string(), -1});
    } else {
      out->push_back(LevelItem{ItemKind::kData, key, std::string(), e.child});
    }
  }
}

void CollectPaths(const IndexDir& dir, Path* at, std::map<int32_t, Path>* out) {
  for (const auto& [key, e] : dir.entries) {
    at->push_back(key);
    if (e.dir) {
      CollectPaths(*e.dir, at, out);
    } else {
      (*out)[e.child] = *at;
    }
    at->pop_back();
  }
}

// Enters the nodes of `below`, left to right, into the level above it.
class LevelAbove {
 public:
  LevelAbove(Level* below, WriterStats* stats) : below_(below), stats_(stats) {
    below_->rules.assign(below_->nodes.size(), SeparatorRule::kRoot);
  }

  bool EnterAll(std::string* error) {
    for (size_t x = 0; x < below_->nodes.size() && error_.empty(); ++x) {
      Enter(x, 0);
    }
    if (!error_.empty()) {
      *error = error_;
      return false;
    }
    std::map<int32_t, Path> paths;
    Path at;
    CollectPaths(top_, &at, &paths);
    below_->separators.assign(below_->nodes.size(), Path());
    for (size_t x = 0; x < below_->nodes.size(); ++x) {
      auto it = paths.find(Id(x));
      if (it == paths.end()) {
        *error = "node " + std::to_string(x) + " lost its separator";
        return false;
      }
      below_->separators[x] = it->second;
      if (x > 0 && !(below_->separators[x - 1] < it->second)) {
        *error = "the separator " + ShowPath(it->second) + " of node " + std::to_string(x) +
                 " is not above " + ShowPath(below_->separators[x - 1]) + " of the node before";
        return false;
      }
      // A search for the left node's last entry must not be led past it. Equal is sound (an
      // exact match on a separator enters the node to its left, which reads on), and the
      // rules make it: an index node that begins with the closer of D, whose left sibling ends
      // with the separator FF FF in D of a child that begins with that closer too.
      Path last;
      if (x > 0 && LastEntryPath(x - 1, &last)) {
        if (it->second < last) {
          *error = "the separator " + ShowPath(it->second) + " of node " + std::to_string(x) +
                   " is below the last entry " + ShowPath(last) + " of the node before";
          return false;
        }
        if (it->second == last) {
          ++stats_->equalToLeftLast;
        }
      }
    }
    return true;
  }

  // The level above as a sequence, with the top level's closer.
  std::vector<LevelItem> Items() const {
    std::vector<LevelItem> items;
    Flatten(top_, &items);
    items.push_back(LevelItem{ItemKind::kCloser, std::string(), std::string(), -1});
    return items;
  }

 private:
  int32_t Id(size_t x) const { return below_->firstId + static_cast<int32_t>(x); }

  const LevelItem& Own(size_t x, size_t n) const {
    return below_->items[below_->nodes[x].begin + n];
  }
  size_t OwnCount(size_t x) const { return below_->nodes[x].end - below_->nodes[x].begin; }

  Path Context(size_t x) const {
    Path path;
    for (size_t p : below_->nodes[x].prefix) {
      path.push_back(below_->items[p].key);
    }
    return path;
  }

  // The path of the last data entry or opener of node x, with the directories open there.
  bool LastEntryPath(size_t x, Path* last) const {
    Path open = Context(x);
    bool any = false;
    for (size_t i = below_->nodes[x].begin; i < below_->nodes[x].end; ++i) {
      const LevelItem& e = below_->items[i];
      if (e.kind == ItemKind::kCloser) {
        if (!open.empty()) {
          open.pop_back();
        }
        continue;
      }
      *last = open;
      last->push_back(e.key);
      any = true;
      if (e.kind == ItemKind::kOpener) {
        open.push_back(e.key);
      }
    }
    return any;
  }

  bool ZeroChainCandidate(size_t x) const {
    return OwnCount(x) >= 2 && Own(x, 0).kind == ItemKind::kOpener && IsOpenerOf(Own(x, 1), kZero);
  }

  void Fail(const std::string& what) {
    if (error_.empty()) {
      error_ = what;
    }
  }

  // The path through the directories 00 that node x opens after K, ended by what follows.
  bool ZeroChainPath(size_t x, Path* path) {
    for (size_t n = 1; n < OwnCount(x); ++n) {
      const LevelItem& e = Own(x, n);
      if (IsOpenerOf(e, kZero)) {
        path->push_back(kZero);
        continue;
      }
      if (e.kind == ItemKind::kCloser) {
        path->push_back(kAfterAll);
      } else {
        path->push_back(e.key);
        if (e.kind == ItemKind::kOpener) {
          path->push_back(kZero);
        }
      }
      return true;
    }
    Fail("node " + std::to_string(x) + " ends inside its directories 00");
    return false;
  }

  // The further rule for node x (its first own entry the opener K, its next the opener of
  // 00), given that the level above holds the directory context + K + 00.
  bool ApplyZeroChain(size_t x, IndexDir* zeroDir, Path* path, int depth) {
    // The entry after the match: the first entry inside that directory. Only a data entry
    // names a node to enter anew. An opener or a closer there names none, and the format
    // says nothing of that case; the path is then made just as for a data entry. The
    // ordinary path (context, K, 00) cannot serve in its stead: the directory under it would
    // be deleted to make room for the data entry, cutting off every node named inside it.
    auto first = zeroDir->entries.begin();
    if (first != zeroDir->entries.end() && !first->second.dir) {
      const int32_t y = first->second.child;
      if (y != Id(x) + 1) {
        ++stats_->siblingMismatches;  // the sibling chain stays as the cut made it
      }
      zeroDir->entries.erase(first);
      ++stats_->enteredAnew;
      if (y != Id(x)) {
        Enter(static_cast<size_t>(y - below_->firstId), depth + 1);
      }
    } else {
      ++stats_->openFollowers;
    }
    path->pop_back();  // context + K; the chain follows
    return ZeroChainPath(x, path);
  }

  bool PathOf(size_t x, Path* path, SeparatorRule* rule, int depth) {
    *path = Context(x);
    const LevelItem& first = Own(x, 0);
    if (first.kind == ItemKind::kData) {
      path->push_back(first.key);
      *rule = SeparatorRule::kDataEntry;
      return true;
    }
    if (first.kind == ItemKind::kCloser) {
      path->push_back(kAfterAll);
      *rule = SeparatorRule::kCloser;
      return true;
    }
    path->push_back(first.key);
    path->push_back(kZero);
    *rule = SeparatorRule::kOpener;
    if (!ZeroChainCandidate(x)) {
      return true;
    }
    const SearchResult q = Search(&top_, *path);
    if (q.found == Found::kDirectory) {
      *rule = SeparatorRule::kZeroChain;
      ++stats_->zeroChainsEntered;
      return ApplyZeroChain(x, q.holder->entries[q.key].dir.get(), path, depth);
    }
    if (q.found == Found::kData && q.child != Id(x)) {
      Fail("node " + std::to_string(x) + ": a data entry under " + ShowPath(*path) +
           " names another node");
      return false;
    }
    // Not there, or the node's own older entry (which the ordinary path replaces).
    ++stats_->zeroChainsOrdinary;
    return true;
  }

  void Enter(size_t x, int depth) {
    if (depth > kDeepestReentry) {
      Fail("entering anew does not end");
      return;
    }
    Path path;
    SeparatorRule rule = SeparatorRule::kRoot;
    if (!PathOf(x, &path, &rule, depth)) {
      return;
    }
    const SearchResult r = Search(&top_, path);
    if (r.found == Found::kData) {
      if (r.child != Id(x)) {
        Fail("nodes " + std::to_string(r.child - below_->firstId) + " and " + std::to_string(x) +
             " have the same separator " + ShowPath(path));
        return;
      }
      r.holder->entries.erase(r.key);
    } else if (r.found == Found::kDirectory) {
      Fail("the separator " + ShowPath(path) + " of node " + std::to_string(x) +
           " names a directory of the level above");
      return;
    } else if (r.found == Found::kBlocked) {
      // A data entry stands where the path needs a directory. Made soundly, that is the
      // older separator context + K + 00 of a node that begins with K and K/00, entered when
      // the level above had no directory K/00 yet (nodes are entered left to right, so this
      // node, inside K/00, comes after it). It makes way for the directory and is entered
      // anew, when the further rule now finds K/00 above. Anything else has no sound layout.
      const int32_t b = r.child;
      const auto bx = static_cast<size_t>(b - below_->firstId);
      if (b < below_->firstId || bx >= below_->nodes.size() || !ZeroChainCandidate(bx)) {
        Fail("the separator " + ShowPath(path) + " of node " + std::to_string(x) +
             " runs through a data entry of the level above");
        return;
      }
      Path older = Context(bx);
      older.push_back(Own(bx, 0).key);
      older.push_back(kZero);
      if (older != Path(path.begin(), path.begin() + static_cast<long>(r.depth) + 1)) {
        Fail("the separator " + ShowPath(path) + " of node " + std::to_string(x) +
             " runs through the separator of node " + std::to_string(bx));
        return;
      }
      r.holder->entries.erase(r.key);
      if (!InsertPath(&top_, path, Id(x))) {
        Fail("no room for " + ShowPath(path));
        return;
      }
      below_->rules[x] = rule;
      ++stats_->madeWay;
      Enter(bx, depth + 1);
      return;
    }
    if (!InsertPath(&top_, path, Id(x))) {
      Fail("no room for " + ShowPath(path));
      return;
    }
    below_->rules[x] = rule;
  }

  Level* below_;
  WriterStats* stats_;
  IndexDir top_;
  std::string error_;
};

bool ValidateEntries(const std::vector<Item>& items, std::string* error) {
  // The last key seen in every open directory.
  std::vector<std::string> last(1);
  std::vector<bool> any(1, true);  // the top level holds the version entry (empty key) first
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    const std::string where = "entry " + std::to_string(i) + ": ";
    if (it.kind == ItemKind::kBreak) {
      continue;
    }
    if (it.kind == ItemKind::kCloser) {
      if (last.size() == 1) {
        *error = where + "a closer outside every directory";
        return false;
      }
      last.pop_back();
      any.pop_back();
      continue;
    }
    const size_t limit = it.kind == ItemKind::kOpener ? 62 : 63;
    if (it.key.empty() || it.key.size() > limit) {
      *error = where + "a key of " + std::to_string(it.key.size()) + " bytes";
      return false;
    }
    if (any.back() && !(last.back() < it.key)) {
      *error = where + "key " + Hex(it.key) + " does not follow " + Hex(last.back());
      return false;
    }
    last.back() = it.key;
    any.back() = true;
    if (it.kind == ItemKind::kOpener) {
      last.emplace_back();
      any.push_back(false);
    }
  }
  if (last.size() != 1) {
    *error = std::to_string(last.size() - 1) + " directories are not closed";
    return false;
  }
  return true;
}

Level LeafLevel(const Entries& entries) {
  Level level;
  level.items.push_back(LevelItem{ItemKind::kData, std::string(), VersionEntryValue(), -1});
  level.breakBefore.push_back(false);
  bool pendingBreak = false;
  for (const Item& it : entries.items()) {
    if (it.kind == ItemKind::kBreak) {
      pendingBreak = true;
      continue;
    }
    level.items.push_back(LevelItem{it.kind, it.key, it.value, -1});
    level.breakBefore.push_back(pendingBreak);
    pendingBreak = false;
  }
  level.items.push_back(LevelItem{ItemKind::kCloser, std::string(), std::string(), -1});
  level.breakBefore.push_back(pendingBreak);
  return level;
}

int32_t FillFor(const WriterOptions& options, size_t level) {
  if (options.fills.empty()) {
    return kDataArea;
  }
  const int32_t fill = options.fills[std::min(level, options.fills.size() - 1)];
  return fill < 1 ? 1 : fill > kDataArea ? kDataArea : fill;
}

// Block numbers for the provisional numbers: the root 1, the leftmost leaf 2, the rest from
// 3 on, in order or shuffled (a Fisher-Yates of our own, so that every build agrees).
std::vector<int32_t> NumberBlocks(int32_t count, uint32_t seed) {
  std::vector<int32_t> numbers;
  for (int32_t b = 3; b <= count; ++b) {
    numbers.push_back(b);
  }
  if (seed != 0) {
    std::mt19937 random(seed);
    for (size_t i = numbers.size(); i > 1; --i) {
      std::swap(numbers[i - 1], numbers[random() % i]);
    }
  }
  std::vector<int32_t> blockOf(static_cast<size_t>(count));
  if (count == 0) {
    return blockOf;
  }
  blockOf[0] = 2;
  blockOf[static_cast<size_t>(count - 1)] = 1;
  for (int32_t id = 1; id + 1 < count; ++id) {
    blockOf[static_cast<size_t>(id)] = numbers[static_cast<size_t>(id - 1)];
  }
  return blockOf;
}

void WriteNode(const Level& level, size_t x, int16_t height, const std::vector<int32_t>& blockOf,
               bool isRoot, int32_t highest, std::vector<uint8_t>* file) {
  const CutNode& node = level.nodes[x];
  std::vector<uint8_t> data;
  for (size_t p : node.prefix) {
    EncodeItem(level.items[p], blockOf, &data);
  }
  const auto first = static_cast<int32_t>(data.size()) + 1;
  for (size_t i = node.begin; i < node.end; ++i) {
    EncodeItem(level.items[i], blockOf, &data);
  }
  const int32_t id = level.firstId + static_cast<int32_t>(x);
  const int32_t prev = isRoot ? 0 : x > 0 ? blockOf[static_cast<size_t>(id - 1)] : 0;
  const int32_t next = isRoot                       ? highest
                       : x + 1 < level.nodes.size() ? blockOf[static_cast<size_t>(id + 1)]
                                                    : 0;
  std::vector<uint8_t> block;
  PutBig16(&block, height);
  PutBig32(&block, prev);
  PutBig32(&block, next);
  PutBig16(&block, first);
  PutBig16(&block, static_cast<int32_t>(data.size()));
  block.insert(block.end(), data.begin(), data.end());
  block.resize(kBlockBytes, 0);
  const size_t offset = static_cast<size_t>(blockOf[static_cast<size_t>(id)] + 1) * kBlockBytes;
  std::copy(block.begin(), block.end(), file->begin() + static_cast<long>(offset));
}

}  // namespace

bool WriteFormatTree(const Entries& entries, const WriterOptions& options, WrittenTree* out) {
  *out = WrittenTree{};
  if (!ValidateEntries(entries.items(), &out->error)) {
    return false;
  }
  std::vector<Level> levels;
  levels.push_back(LeafLevel(entries));
  if (!CutLevel(&levels[0], FillFor(options, 0), false, &out->error)) {
    return false;
  }
  int32_t nextId = static_cast<int32_t>(levels[0].nodes.size());
  while (levels.size() == 1 || levels.back().nodes.size() > 1) {
    LevelAbove above(&levels.back(), &out->stats);
    if (!above.EnterAll(&out->error)) {
      return false;
    }
    Level next;
    next.items = above.Items();
    next.firstId = nextId;
    if (!CutLevel(&next, FillFor(options, levels.size()), options.cutBeforeZeroChains,
                  &out->error)) {
      return false;
    }
    nextId += static_cast<int32_t>(next.nodes.size());
    levels.push_back(std::move(next));
    if (levels.size() > 60) {
      out->error = "the index levels do not converge to one root";
      return false;
    }
  }
  levels.back().separators.assign(1, Path());
  levels.back().rules.assign(1, SeparatorRule::kRoot);
  const int32_t count = nextId;
  const std::vector<int32_t> blockOf = NumberBlocks(count, options.shuffleSeed);
  out->file.assign(static_cast<size_t>(kFileHeaderBytes + count * kBlockBytes), 0);
  BuildDatabaseHeader(out->file.data());
  for (size_t l = 0; l < levels.size(); ++l) {
    std::vector<NodeLayout> layouts;
    for (size_t x = 0; x < levels[l].nodes.size(); ++x) {
      WriteNode(levels[l], x, static_cast<int16_t>(l), blockOf, l + 1 == levels.size(), count,
                &out->file);
      layouts.push_back(
          NodeLayout{blockOf[static_cast<size_t>(levels[l].firstId + static_cast<int32_t>(x))],
                     levels[l].separators[x], levels[l].rules[x]});
      if (levels[l].rules[x] == SeparatorRule::kCloser) {
        ++out->stats.closerFirstNodes;
      }
    }
    out->levels.push_back(std::move(layouts));
  }
  out->stats.levels = static_cast<int32_t>(levels.size()) - 1;
  out->stats.blocks = count;
  return true;
}

bool SaveFormatTree(const std::string& path, const WrittenTree& tree) {
  if (tree.file.empty()) {
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  const bool written = std::fwrite(tree.file.data(), 1, tree.file.size(), f) == tree.file.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace format_trees
