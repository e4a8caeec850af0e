// Each separator held to the entries around it: above the last entry of its node's left
// sibling, inside the directory that closes where its node begins with a closer, and (a note
// only) not above its node's first content. Apart from the walk, which asks it for every node
// that has a separator, because it reads a node's first and last paths, which nothing else
// of the check needs.
#include <cstddef>
#include <vector>

#include "engine/check/checker.h"

namespace structure_check {

// Each separator lies strictly above the last entry of the node to its left (a search for
// that entry must not be led past it, and an entry put after it must not land beyond the
// separator), and the separator of a node that begins with a closer lies inside the
// directory that closes there (outside it, a deletion of the directory would leave it
// behind). A separator above its node's first content is a note: searches start too far
// left and read on, and an insertion before the entry that ended the separator leaves it
// so (it does not enter the node anew). Asked while CheckLevel reads the node, so that
// both nodes are still in the cache.
void Checker::CheckSeparatorBounds(const std::vector<int32_t>& nodes, size_t i,
                                   const Separator& sep) {
  Path& first = firstScratch_;  // kept from node to node, so that its room is reused
  first.clear();
  size_t closedContext = 0;
  bool closer = false;
  if (FirstContentPath(nodes[i], &first, &closer, &closedContext)) {
    if (closer && !InsideContext(sep.path, closedScratch_, closedContext)) {
      Finding(
          "block %d: begins with a closer, its separator %s lies outside the directory "
          "that closes there",
          nodes[i], ShowPath(Unpack(sep.path)).c_str());
    } else if (ComparePath(sep.path, first) > 0) {
      Note("block %d: its separator %s is greater than its first entry %s", nodes[i],
           ShowPath(Unpack(sep.path)).c_str(), ShowPath(first).c_str());
    }
  }
  Path& last = lastScratch_;
  if (i == 0 || !LastEntryPath(nodes[i - 1], &last)) {
    return;
  }
  const int order = ComparePath(sep.path, last);
  if (order == 0 && closer && IsIndexNode(nodes[i])) {
    // Other writers enter an index node that begins with a closer under the directory's
    // FF FF even when its left sibling ends with that very separator (the one of the
    // closer-first node below it). A search for the path matches the right one exactly and
    // goes down to its left, where the content is, and nothing can be put between the two
    // equal paths: a note, which compaction mends by entering the node under FF FF 00.
    Note("block %d: its separator %s equals the last entry of block %d", nodes[i],
         ShowPath(Unpack(sep.path)).c_str(), nodes[i - 1]);
  } else if (order <= 0) {
    Finding("block %d: its separator %s is not above the last entry %s of block %d", nodes[i],
            ShowPath(Unpack(sep.path)).c_str(), ShowPath(last).c_str(), nodes[i - 1]);
  }
}

bool Checker::IsIndexNode(int32_t b) {
  const BlockBuffer* node = Block(b);
  return node != nullptr && node->level > 0;
}

// The path of a node's first own position, through its leading openers to the first entry
// that is not one (a closer counts as the smallest key after its directory). *closer when
// the first own entry is a closer, with the number of keys of the directories open there
// (those of the context prefix) in *context.
bool Checker::FirstContentPath(int32_t b, Path* path, bool* closer, size_t* context) {
  BlockBuffer* node = Block(b);
  if (node == nullptr || !NodeHeaderSound(node)) {
    return false;  // CheckLevel reports the header
  }
  const uint8_t* data = node->Data();
  EntryShape s{};
  int32_t p = 1;
  for (; p < node->first; p = s.end) {
    if (!DecodeEntry(data, node->used, p, &s)) {
      return false;
    }
    path->push_back(KeyOf(data, s));
  }
  *context = path->size();
  for (; p <= node->used; p = s.end) {
    if (!DecodeEntry(data, node->used, p, &s)) {
      return false;
    }
    if (s.kind == kKindCloser) {
      if (p == node->first) {
        *closer = true;
        closedScratch_ = *path;  // the directories open there, before the step past them
      }
      // What follows the closer is at least the smallest key after the directory it
      // closes (its key and 00); after the top level's closer nothing follows at all.
      if (path->empty() || path->back().size() >= 63) {
        path->push_back(Key::Filled(63, 0xff));
      } else {
        path->back().push_back(0);
      }
      return true;
    }
    path->push_back(KeyOf(data, s));
    if (s.kind == kKindData) {
      return true;
    }
  }
  // The node ends inside the directories it opened: what follows them is at least the
  // smallest key, the one separators of openers end with.
  path->push_back(Key::Filled(1, 0));
  return true;
}

// The path of a node's last data entry or opener, with the directories open there. The
// openers met are kept as positions; those below the last entry's depth cannot change
// after it (a push there would be an opener, itself a later entry), so the path is built
// once at the end.
bool Checker::LastEntryPath(int32_t b, Path* path) {
  BlockBuffer* node = Block(b);
  if (node == nullptr || !NodeHeaderSound(node)) {
    return false;
  }
  const uint8_t* data = node->Data();
  EntryShape s{};
  EntryShape lastShape{};
  // open[0 .. depth - 1] are the directories open; a close keeps what it leaves.
  std::vector<EntryShape>& open = openScratch_;
  size_t depth = 0;
  size_t lastDepth = 0;
  bool found = false;
  bool any = false;
  for (int32_t p = 1; p <= node->used; p = s.end) {
    if (!DecodeEntry(data, node->used, p, &s)) {
      return false;
    }
    if (s.kind == kKindCloser) {
      if (depth > 0) {
        --depth;
      }
      continue;
    }
    lastShape = s;
    lastDepth = depth;
    found = true;
    any = p >= node->first || any;
    if (s.kind == kKindOpener) {
      if (depth == open.size()) {
        open.push_back(s);
      } else {
        open[depth] = s;
      }
      ++depth;
    }
  }
  if (found) {
    path->clear();
    for (size_t d = 0; d < lastDepth; ++d) {
      path->push_back(KeyOf(data, open[d]));
    }
    path->push_back(KeyOf(data, lastShape));
  }
  return any;
}

}  // namespace structure_check
