// The walk of the tree's levels: each level's sibling chain from its leftmost node, matched
// with the separators of the level above, and every node of the level checked in chain order
// (header, links, context prefix, key order, the separators it holds for the level below).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/check/checker.h"

namespace structure_check {

// The children of the level above must be exactly the nodes of this level, in order.
// The nodes of level l in sibling order, after the separators above them were matched with
// the chain; *paired when both agree, so that separators and nodes pair by place.
//
// The walk also checks the level as CheckLevel would (early_check.cpp), each node as soon
// as its right sibling is known (the node is still in the cache then), so that a sound file
// is read once per level rather than twice. That early check gives no findings and reads
// nothing itself: at the first thing it would report, or a block it would have to read
// again, it is undone. It is kept (*checked, with the separators it found in
// `checkedChildren`) only when the walk and the matching found nothing and the chain pairs
// with the separators by place, which is exactly when CheckLevel would be given the chain as
// it is and with those separators as its bounds, and would find nothing either. Otherwise
// CheckLevel reads the level again, and every finding comes as and in the order it always
// did.
bool Checker::LevelBelow(int16_t l, const std::vector<Separator>& children,
                         std::vector<int32_t>* out, bool* paired, bool* checked,
                         std::vector<Separator>* checkedChildren) {
  *checked = false;
  if (children.empty()) {
    Finding("level %d: no separators above it", l);
    return false;
  }
  EarlyCheck early = BeginEarlyCheck();
  // The chain ends at a link beyond the highest block or back into itself; CheckLevel
  // then names the node whose next it is.
  std::vector<uint8_t> chained(role_.size(), 0);
  for (int32_t b = children.front().child; b != 0 && RoleOf(b) != nullptr;) {
    if (chained[static_cast<size_t>(b)] != 0) {
      break;
    }
    chained[static_cast<size_t>(b)] = 1;
    out->push_back(b);
    BlockBuffer* node = Block(b);
    if (node == nullptr) {
      UndoEarlyCheck(&early, checkedChildren);
      return false;
    }
    b = node->next;
    EarlyCheckAfterStep(l, children, *out, &early, checkedChildren);
  }
  EarlyCheckAtChainEnd(l, children, *out, &early, checkedChildren);
  if (l == 0 && out->front() != 2) {
    Finding("leaves: the leftmost leaf is block %d, not 2", out->front());
  }
  *paired = MatchSeparators(l, children, out);
  *checked = KeepEarlyCheck(*paired, &early, checkedChildren);
  return true;
}

// Where the sibling chain of a level and the separators above it disagree, names the
// block that is wrong: a node that no separator names, or the index node whose separator
// names a second time, out of order, or something that is no node of the level. Nodes that
// only separators reach join the level at their separators' places, so that CheckLevel
// reads them and names a broken link at the node that holds it. True when both agree.
bool Checker::MatchSeparators(int16_t l, const std::vector<Separator>& children,
                              std::vector<int32_t>* level) {
  const std::vector<int32_t> chain = *level;
  const size_t size = role_.size();
  std::vector<int32_t> chainPlace(size, -1);
  for (size_t i = 0; i < chain.size(); ++i) {
    chainPlace[static_cast<size_t>(chain[i])] = static_cast<int32_t>(i);
  }
  // CheckLevel stops at a separator outside 2 .. highest, so every child is in the tables;
  // the guards below keep that true whatever changes there.
  std::vector<int32_t> named(size, 0);
  for (const Separator& sep : children) {
    if (RoleOf(sep.child) != nullptr) {
      ++named[static_cast<size_t>(sep.child)];
    }
  }
  std::vector<uint8_t> placed(size, 0);
  std::vector<int32_t> merged;
  bool agree = true;
  size_t taken = 0;  // chain nodes before this one are placed
  auto takeChainUpTo = [&](size_t end) {
    for (; taken < end; ++taken) {
      const int32_t node = chain[taken];
      if (named[static_cast<size_t>(node)] == 0) {
        Finding("block %d: a node of level %d that no separator names", node, l);
        agree = false;
      }
      placed[static_cast<size_t>(node)] = 1;
      merged.push_back(node);
    }
  };
  std::vector<uint8_t> namedBefore(size, 0);
  for (const Separator& sep : children) {
    if (RoleOf(sep.child) == nullptr) {
      continue;
    }
    const size_t c = static_cast<size_t>(sep.child);
    const bool again = namedBefore[c] != 0;
    namedBefore[c] = 1;
    if (placed[c] != 0) {
      // Placed already: by an earlier separator, or by the chain before a node that an
      // earlier separator names.
      Finding(again ? "block %d: its separator at %d names block %d a second time"
                    : "block %d: its separator at %d names block %d out of the sibling order",
              sep.holder, sep.position, sep.child);
      agree = false;
      continue;
    }
    if (chainPlace[c] >= 0) {
      takeChainUpTo(static_cast<size_t>(chainPlace[c]) + 1);
      continue;
    }
    BlockBuffer* node = Block(sep.child);
    if (node == nullptr || node->level != l) {
      Finding("block %d: its separator at %d names block %d, not a node of level %d", sep.holder,
              sep.position, sep.child, l);
      agree = false;
      continue;
    }
    placed[c] = 1;
    merged.push_back(sep.child);
    agree = false;
  }
  takeChainUpTo(chain.size());
  *level = merged;
  return agree;
}

bool Checker::CheckLevel(int16_t l, const std::vector<int32_t>& nodes,
                         const std::vector<Separator>& bounds, std::vector<Separator>* children) {
  LevelState st;
  for (size_t i = 0; i < nodes.size() && findings_ < kMaxFindings; ++i) {
    const int32_t expectNext = i + 1 < nodes.size() ? nodes[i + 1] : 0;
    if (!CheckNode(l, nodes, i, expectNext, bounds, &st, children)) {
      return false;
    }
  }
  if (!st.topClosed) {
    Finding("level %d: does not end with the closer of the top level", l);
  }
  return true;
}

// Node i of a level, `expectNext` its right sibling (0 for the last); false where the
// check of the level stops.
bool Checker::CheckNode(int16_t l, const std::vector<int32_t>& nodes, size_t i, int32_t expectNext,
                        const std::vector<Separator>& bounds, LevelState* st,
                        std::vector<Separator>* children) {
  std::vector<OpenDirectory>& open = st->open;
  const int32_t b = nodes[i];
  uint8_t* role = RoleOf(b);
  if (role == nullptr) {
    Finding("block %d: in the tree, beyond the highest block %d", b, highest_);
    return false;
  }
  if (*role != kRoleNone) {
    Finding("block %d: reached twice in the tree", b);
    return false;
  }
  *role = kRoleTree;
  if (early_) {
    earlyMarked_.push_back(b);
  }
  BlockBuffer* node = Block(b);
  if (node == nullptr) {
    return false;
  }
  if (node->level != l) {
    Finding("block %d: level %d where %d belongs", b, node->level, l);
    return false;
  }
  if (!NodeHeaderSound(node)) {
    Finding("block %d: header first %d, used %d", b, node->first, node->used);
    return false;
  }
  if (i < bounds.size()) {
    CheckSeparatorBounds(nodes, i, bounds[i]);
    node = Block(b);  // the bounds may have read the left sibling into another buffer
    if (node == nullptr) {
      return false;
    }
  }
  const int32_t expectPrev = i == 0 ? 0 : nodes[i - 1];
  if (b != 1 && node->prev != expectPrev) {
    Finding("block %d: prev %d, its left sibling is %d", b, node->prev, expectPrev);
  }
  if (b != 1 && node->next != expectNext) {
    Finding("block %d: next %d, its right sibling is %d", b, node->next, expectNext);
  }
  if (st->topClosed) {
    Finding("block %d: follows the closer of the top level", b);
  }
  if (b != 1 && node->used < node->first) {
    Finding("block %d: no own entries", b);
  }
  const uint8_t* data = node->Data();
  EntryShape s{};
  // The prefix must re-open exactly what is open at the end of the left sibling.
  size_t prefixCount = 0;
  int32_t p = 1;
  for (; p < node->first; p = s.end) {
    if (!DecodeEntry(data, node->used, p, &s) || s.kind != kKindOpener || s.end > node->first) {
      Finding("block %d: its context prefix holds something other than openers", b);
      return false;
    }
    if (prefixCount >= open.size() ||
        !SameBytes(open[prefixCount].opener, data + p - 1, s.end - p)) {
      Finding("block %d: prefix opener %zu does not re-open the directory open before it", b,
              prefixCount + 1);
    }
    ++prefixCount;
  }
  if (prefixCount != open.size()) {
    Finding("block %d: prefix re-opens %zu directories, %zu are open", b, prefixCount, open.size());
    return false;
  }
  int64_t openers = 0;  // of a leaf's own entries
  for (; p <= node->used; p = s.end) {
    if (!DecodeEntry(data, node->used, p, &s)) {
      Finding("block %d: entry at position %d runs past used %d", b, p, node->used);
      return false;
    }
    if (st->topClosed) {
      Finding("block %d: entries after the closer of the top level", b);
      return false;
    }
    if (s.kind == kKindCloser) {
      if (open.empty()) {
        st->topClosed = true;
      } else {
        open.pop_back();
      }
      continue;
    }
    // The key is compared where it lies in the block; only the last one is kept.
    uint8_t oneByteKey = 0;
    const uint8_t* key = KeyBytes(data, s, &oneByteKey);
    const int32_t keyLength = s.keyPosition == 0 ? 1 : s.keyLength;
    Key& last = open.empty() ? st->topLast : open.back().last;
    bool& any = open.empty() ? st->topAny : open.back().any;
    // One key names at most one entry of a directory, at the index levels too: two
    // separators under one key would leave a node that a replacement of the other drops.
    const int order = any ? CompareKeyBytes(last, key, keyLength) : -1;
    if (order > 0) {
      Finding("block %d: key order broken at position %d", b, p);
    } else if (order == 0) {
      Finding("block %d: the key at position %d repeats the one before it", b, p);
    }
    last = Key::Of(key, static_cast<size_t>(keyLength));
    any = true;
    if (s.kind == kKindOpener) {
      OpenDirectory d;
      d.opener.assign(reinterpret_cast<const char*>(data + p - 1), static_cast<size_t>(s.end - p));
      d.key = last;
      open.push_back(std::move(d));
      openers += l == 0 ? 1 : 0;
      continue;
    }
    if (l == 0) {
      ++leafEntries_;
      continue;
    }
    if (s.isLong || s.tag >= kEmptyValueBase || s.valueLength != 4) {
      Finding("block %d: a data entry of an index node at %d is not a separator", b, p);
      continue;
    }
    Separator sep;
    sep.child = ReadChildNumber(data, s.valuePosition);
    for (const OpenDirectory& d : open) {
      PackKey(&sep.path, d.key);
    }
    PackKey(&sep.path, last);
    sep.holder = b;
    sep.position = p;
    if (sep.child < 2 || sep.child > highest_) {
      Finding("block %d: separator at %d names block %d", b, p, sep.child);
      return false;
    }
    children->push_back(std::move(sep));
  }
  leafEntries_ += openers;  // leaves count their openers too, once the node is read whole
  return true;
}

}  // namespace structure_check
