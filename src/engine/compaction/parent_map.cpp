/*
 * Builds a table from child block to parent block and byte position in the constructor, then uses
 * it to rewrite child numbers in place as blocks move. Walk fills the table through Record, and
 * its result becomes ok_, which Repoint and Moved test first. Repoint changes the parent block
 * itself; Moved changes only the table, so that children of a moved index node are looked up at
 * its new block.
 */
#include "engine/compaction/parent_map.h"

#include <cstring>
#include <utility>

#include "engine/compaction/compaction_reads.h"
#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/read/node_format.h"
#include "engine/write/separators.h"
#include "engine/write/write_common.h"

namespace {

// One bit per block 0 .. highest.
class BlockSet {
 public:
  // Block 0 has a bit too: highest 16 gives 3 bytes, and block 16 is bit 0 of byte 2.
  explicit BlockSet(int32_t highest)
      : bytes_(static_cast<size_t>(highest) / 8 + 1),
        bits_(static_cast<uint8_t*>(EngineAlloc(static_cast<uint32_t>(bytes_)))) {}
  ~BlockSet() { EngineFree(bits_); }
  BlockSet(const BlockSet&) = delete;
  BlockSet& operator=(const BlockSet&) = delete;
  bool ok() const { return bits_ != nullptr; }
  bool Has(int32_t b) const { return (bits_[b / 8] >> (b % 8)) & 1; }
  void Set(int32_t b) { bits_[b / 8] = static_cast<uint8_t>(bits_[b / 8] | (1u << (b % 8))); }
  void Clear(int32_t b) { bits_[b / 8] = static_cast<uint8_t>(bits_[b / 8] & ~(1u << (b % 8))); }
  void ClearAll() { std::memset(bits_, 0, bytes_); }

 private:
  // Declared before bits_, whose initialiser reads it.
  size_t bytes_;
  uint8_t* bits_;
};

bool HeaderSound(const PeekedNode& node) {
  return node.level >= 0 && node.used >= 0 && node.used <= kBlockDataSize && node.first >= 1 &&
         node.first <= node.used + 1;
}

}  // namespace

ParentMap::ParentMap(OpenFileRecord* file, int32_t cut, int32_t highest)
    : file_(file),
      cut_(cut),
      highest_(highest),
      parents_(nullptr),
      positions_(nullptr),
      ok_(false) {
  if (cut < 0 || highest <= cut) {
    return;
  }
  const auto count = static_cast<uint32_t>(highest - cut);
  parents_ = static_cast<int32_t*>(EngineAlloc(count * 4));
  positions_ = static_cast<int16_t*>(EngineAlloc(count * 2));
  ok_ = parents_ != nullptr && positions_ != nullptr && Walk();
}

ParentMap::~ParentMap() {
  EngineFree(parents_);
  EngineFree(positions_);
}

void ParentMap::Record(int32_t child, int32_t parent, int32_t position) {
  if (child <= cut_ || child > highest_) {
    return;
  }
  const int32_t i = child - cut_ - 1;
  // A zeroed slot takes the parent; a second naming turns it into -1 for good, since -1 is not 0
  // either. The set in Walk catches repeats within one level, this one catches them across levels.
  parents_[i] = parents_[i] == 0 ? parent : -1;
  positions_[i] = static_cast<int16_t>(position);
}

bool ParentMap::Walk() {
  auto* node = static_cast<PeekedNode*>(EngineAlloc(sizeof(PeekedNode)));
  BlockSet first(highest_);
  BlockSet second(highest_);
  BlockSet* above = &first;  // the nodes the level above names
  BlockSet* here = &second;  // the nodes this level names
  // Each test runs only if those before it passed, so neither a null node nor a set without memory
  // is touched.
  bool sound = node != nullptr && first.ok() && second.ok() && PeekNode(file_, 1, node) &&
               HeaderSound(*node) && node->level >= 1;
  const int16_t rootLevel = sound ? node->level : 0;
  int32_t leftmost = 1;
  int32_t namedCount = 0;
  // Leaves are not read: the pass at level 1 records them as children and is the last.
  for (int16_t level = rootLevel; sound && level >= 1; --level) {
    here->ClearAll();
    int32_t children = 0;
    int32_t firstChild = 0;
    int32_t nodes = 0;
    int32_t previous = 0;
    for (int32_t b = leftmost; sound && b != 0;) {
      sound = nodes <= highest_ && b >= 1 && b <= highest_ && PeekNode(file_, b, node) &&
              HeaderSound(*node) && node->level == level;
      if (sound && level < rootLevel) {
        // Named once by the level above, and linked back to the node before it.
        sound = b != 1 && above->Has(b) && (previous == 0 || node->prev == previous);
        above->Clear(b);
      }
      ++nodes;
      EntryShape shape{};
      bool metFirst = node->first == node->used + 1;
      for (int32_t p = 1; sound && p <= node->used; p = shape.end) {
        // first must fall on the start of an entry or just past the last one; a value inside an
        // entry never equals p and fails the walk.
        metFirst = metFirst || p == node->first;
        sound = DecodeEntry(node->data, node->used, p, &shape);
        if (!sound || shape.kind != kKindData) {
          continue;
        }
        // A separator among the own entries (the context prefix holds openers only), a plain
        // 4-byte child number.
        const int32_t child = ReadChildNumber(node->data, shape.valuePosition);
        sound = shape.isLong == 0 && shape.tag < kEmptyValueBase && shape.valueLength == 4 &&
                p >= node->first && child >= 2 && child <= highest_ && !here->Has(child);
        if (sound) {
          here->Set(child);
          ++children;
          firstChild = firstChild == 0 ? child : firstChild;
          Record(child, b, shape.valuePosition);
        }
      }
      sound = sound && metFirst;
      previous = b;
      // The root's next field is the highest block in use, not a sibling.
      b = level == rootLevel ? 0 : node->next;
    }
    // Each visited block was cleared from the set above, so none counts twice; equal counts
    // therefore mean that every named node was reached along the links.
    sound = sound && firstChild != 0 && (level == rootLevel || nodes == namedCount);
    namedCount = children;
    leftmost = firstChild;
    std::swap(above, here);
  }
  EngineFree(node);
  return sound;
}

ParentMap::Outcome ParentMap::Repoint(int32_t x, int32_t b) {
  if (!ok_ || x <= cut_ || x > highest_ || parents_[x - cut_ - 1] <= 0) {
    return kUnknown;
  }
  const int32_t p = parents_[x - cut_ - 1];
  const int32_t position = positions_[x - cut_ - 1];
  if (!NodeHasSeparatorPath(file_, x)) {
    return kRefused;
  }
  BlockBuffer* node = WritableNode(file_, x);
  if (node == nullptr) {
    return kRefused;
  }
  const int16_t level = node->level;
  BlockBuffer* parent = WritableNode(file_, p);
  if (parent == nullptr) {
    return kRefused;
  }
  uint8_t* data = parent->Data();
  // The record is checked again before use: the parent must be one level above x and still hold x
  // there. A number at position 7 fills 7 to 10, so used must be at least 10.
  if (parent->level != level + 1 || position + 3 > parent->used ||
      ReadChildNumber(data, position) != x) {
    return kUnknown;
  }
  // Positions count from 1, and the number is stored high byte first: block 0x00012345 becomes 00
  // 01 23 45.
  data += position - 1;
  data[0] = static_cast<uint8_t>(b >> 24);
  data[1] = static_cast<uint8_t>(b >> 16);
  data[2] = static_cast<uint8_t>(b >> 8);
  data[3] = static_cast<uint8_t>(b);
  MarkDirty(parent);
  return kRepointed;
}

void ParentMap::Moved(int32_t x, int32_t b, const BlockBuffer* node) {
  if (!ok_ || node->level < 1) {
    return;
  }
  EntryShape shape{};
  for (int32_t p = node->first; p <= node->used; p = shape.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &shape)) {
      return;
    }
    if (shape.kind != kKindData || shape.valueLength != 4) {
      continue;
    }
    const int32_t child = ReadChildNumber(node->Data(), shape.valuePosition);
    // Only records that name x change. Positions are kept, which holds as long as the move leaves
    // the layout of the entries alone.
    if (child > cut_ && child <= highest_ && parents_[child - cut_ - 1] == x) {
      parents_[child - cut_ - 1] = b;
    }
  }
}
