// The separator of a node that begins with a closer.
//
// Let D be the directory that closes at the node's first own position and c the last key in D
// of its left sibling: the key of the left sibling's last entry directly in D, or of the
// subdirectory of D that holds that entry. The node is entered inside D, under a key strictly
// greater than c, so that every entry of the left sibling lies below the separator and the
// closer, which stands after every path inside D, lies above it:
// - FF FF whenever c sorts below it (or the left sibling holds nothing in D), the path the
//   file format's own writer uses, so that nearly every file is laid out as it lays it out;
// - otherwise c with the byte 00 appended, the smallest key above c;
// - where c has 63 bytes, the key of 63 FF bytes, the greatest key there is;
// - where c is that key itself, no key inside D lies above it. The node's closers then move
//   to the end of the left sibling when they fit; else the left sibling's last entry moves to
//   the start of the node, which then begins with it and is entered by the ordinary rule.
// A key path is at most 127 bytes, in the index levels too (the format's readers keep a path
// in 128 bytes): where the context and the chosen key do not fit in that (a context within 3
// bytes of the limit for FF FF, within 65 for a long key with 00), the same way out is taken.
// The entry that moves is the left sibling's last one directly in D, so the node is then
// entered under that entry's own path, which its writer kept within the limit. When neither
// way is open (the left sibling ends inside a subdirectory of D, or the node and its left
// sibling are too full to take the other's bytes), the chosen path serves as it is: searches
// under it still enter the left sibling first and read on; the structural check reports it.
//
// Only the last entry of the left sibling can pass FF FF later: a key put into D above every
// key there goes to the end of the left sibling (an insertion at a node's first own position
// does), and then the node is entered anew by the rule above (insert.cpp).
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/read/tree_search.h"
#include "engine/write/fold_nodes.h"
#include "engine/write/id_tracking.h"
#include "engine/write/separators.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

namespace {

bool AtLeastFFFF(const uint8_t* key) {
  return key[0] >= 2 && key[1] == 0xFF && key[2] == 0xFF;
}

bool IsGreatestKey(const uint8_t* key) {
  if (key[0] != kComponentMax) {
    return false;
  }
  for (int i = 1; i <= kComponentMax; ++i) {
    if (key[i] != 0xFF) {
      return false;
    }
  }
  return true;
}

int CountPrefixOpeners(const BlockBuffer* node) {
  int count = 0;
  EntryShape s{};
  for (int32_t p = 1; p < node->first; p = s.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &s)) {
      return -1;
    }
    ++count;
  }
  return count;
}

// The last key in the directory at depth `depth` (the one open at the node's end, counted
// from the top level) of node `left`, read from position 1 so that directories its prefix
// re-opens count too. False when the node holds nothing in that directory.
bool LastKeyInDirectory(const BlockBuffer* left, int depth, uint8_t* key) {
  const uint8_t* data = left->Data();
  bool any = false;
  int at = 0;
  EntryShape s{};
  for (int32_t p = 1; p <= left->used; p = s.end) {
    if (!DecodeEntry(data, left->used, p, &s)) {
      return false;
    }
    if (s.kind == kKindCloser) {
      --at;
      continue;
    }
    if (at == depth) {
      CopyEntryKey(data, s, key);
      any = true;
    } else if (at == depth - 1) {
      any = false;  // an entry around the directory: what came before lies outside it
    }
    if (s.kind == kKindOpener) {
      ++at;
    }
  }
  return any;
}

// Where the last entry of a node directly in its innermost open directory begins (with the
// directories it opens, whole), when the node ends with it; 0 otherwise.
int32_t LastEntryStart(const BlockBuffer* node, int depth) {
  const uint8_t* data = node->Data();
  int at = 0;
  int32_t start = 0;
  EntryShape s{};
  for (int32_t p = 1; p <= node->used; p = s.end) {
    if (!DecodeEntry(data, node->used, p, &s)) {
      return 0;
    }
    if (s.kind == kKindCloser) {
      --at;
      if (at < depth) {
        start = 0;  // a directory at or around that depth closed: nothing of it ends the node
      }
      continue;
    }
    if (at == depth) {
      start = p;
    } else if (at < depth) {
      start = 0;
    }
    if (s.kind == kKindOpener) {
      ++at;
    }
  }
  return at == depth && start >= node->first ? start : 0;
}

// The left sibling's last entry moves to the start of node x. False (nothing changed) when
// it cannot: it is not an entry of the directory open at the sibling's end, or it does not
// fit even when x keeps nothing but its first closer.
bool MoveLastEntryOfLeftInto(OpenFileRecord* file, int32_t x, int depth, FoldedInto* folded) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const int32_t l = node->prev;
  BlockBuffer* left = l >= 2 ? WritableNode(file, l) : nullptr;
  if (left == nullptr) {
    return false;
  }
  const int32_t s = LastEntryStart(left, depth);
  if (s == 0) {
    return false;
  }
  const int32_t size = left->used - s + 1;
  const bool empties = s == left->first;
  if (empties && l <= 2) {
    return false;  // the leftmost nodes stay
  }
  node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  if (node->used + size > kBlockDataSize) {
    // Room is made by cutting the node just after its first closer: the entry then has all
    // the room the prefix leaves.
    if (node->first + 1 > node->used) {
      return false;
    }
    Cursor cut = MakeCursor(file);
    if (!EnterBlock(&cut, x, node->first + 1)) {
      MarkDamaged(file);
      return false;
    }
    cut.start = cut.end;
    const int32_t n = SplitNode(&cut);
    if (n == 0 || !InsertSeparator(file, n)) {
      return false;
    }
    node = WritableNode(file, x);
    if (node == nullptr || node->used + size > kBlockDataSize) {
      return false;
    }
  }
  if (empties && !RemoveSeparator(file, l)) {
    return false;
  }
  left = WritableNode(file, l);
  if (left == nullptr) {
    return false;
  }
  uint8_t moved[kBlockDataSize];
  std::memcpy(moved, left->Data() + s - 1, static_cast<size_t>(size));
  node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const int32_t first = node->first;
  uint8_t* data = node->Data();
  std::memmove(data + first - 1 + size, data + first - 1,
               static_cast<size_t>(node->used - first + 1));
  std::memcpy(data + first - 1, moved, static_cast<size_t>(size));
  node->used = static_cast<int16_t>(node->used + size);
  MarkDirty(node);
  MoveTracking(file, x, first - 1, x, first - 1 + size);
  MoveTracking(file, l, s - 1, x, first - 1);
  left = WritableNode(file, l);
  if (left == nullptr) {
    return false;
  }
  std::memset(left->Data() + s - 1, 0, static_cast<size_t>(size));
  left->used = static_cast<int16_t>(s - 1);
  MarkDirty(left);
  folded->movedFromBlock = l;
  folded->movedFrom = s;
  folded->movedTo = first;
  folded->movedSize = size;
  if (empties) {
    MoveTracking(file, l, 0, x, 0);
    return FreeNode(file, l);
  }
  return true;
}

// Walks one index level from its leftmost node: the child of every separator whose last key
// has two bytes or more and ends with 00 (the path an earlier version of the engine entered a
// node beginning with a closer under: just after the directory, outside it) or is FF FF (the
// format's own path for such a node, below a left sibling's key at or above FF FF in files
// written by that rule alone) goes to `children` while there is room (counted in *count
// either way); *below is the child of the level's first separator. False on damage.
bool CandidatesOfLevel(OpenFileRecord* file, int32_t leftmost, int32_t* children, uint32_t room,
                       uint32_t* count, int32_t* below) {
  *count = 0;
  *below = 0;
  uint32_t steps = 0;
  for (int32_t b = leftmost; b != 0; ++steps) {
    BlockBuffer* node = steps <= file->blockLimit ? WritableNode(file, b) : nullptr;
    if (node == nullptr) {
      return false;
    }
    const uint8_t* data = node->Data();
    EntryShape s{};
    for (int32_t p = node->first; p <= node->used; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        MarkDamaged(file);
        return false;
      }
      if (s.kind != kKindData || s.valueLength != 4) {
        continue;
      }
      const int32_t child = ReadChildNumber(data, s.valuePosition);
      *below = *below == 0 ? child : *below;
      const uint8_t* key = data + s.keyPosition - 1;
      const bool after = s.keyLength >= 2 && key[s.keyLength - 1] == 0;
      const bool ffff = s.keyLength == 2 && key[0] == 0xFF && key[1] == 0xFF;
      if (s.keyPosition != 0 && (after || ffff)) {
        if (*count < room) {
          children[*count] = child;
        }
        ++*count;
      }
    }
    b = b == 1 ? 0 : node->next;  // the root's next is the highest block, not a sibling
  }
  return true;
}

// A node that begins with a closer of D and whose left sibling's last key in D is at or above
// FF FF may be entered under FF FF (by the format's own rule), below that key, which a search
// then does not find: it is entered anew by the rule. False on damage.
bool EnterAboveLeftSibling(OpenFileRecord* file, int32_t x) {
  if (!NodeBeginsWithCloser(file, x)) {
    return !IsDamaged(file);
  }
  BlockBuffer* node = WritableNode(file, x);
  const int depth = node == nullptr ? -1 : CountPrefixOpeners(node);
  BlockBuffer* left = depth < 0 || node->prev == 0 ? nullptr : WritableNode(file, node->prev);
  uint8_t last[kComponentMax + 1];
  if (left == nullptr || !LastKeyInDirectory(left, depth, last) || !AtLeastFFFF(last)) {
    return !IsDamaged(file);
  }
  return RemoveSeparator(file, x) && InsertSeparator(file, x);
}

}  // namespace

bool EnterClosedDirectoriesInside(OpenFileRecord* file) {
  int32_t leftmost = 1;
  for (uint32_t levels = 0; leftmost != 0 && levels < 64; ++levels) {
    BlockBuffer* node = WritableNode(file, leftmost);
    if (node == nullptr) {
      return false;
    }
    if (node->level < 1) {
      return true;
    }
    uint32_t count = 0;
    int32_t below = 0;
    if (!CandidatesOfLevel(file, leftmost, nullptr, 0, &count, &below)) {
      return false;
    }
    if (count > 0) {
      // Without the memory the level stays as it is: sound, only not in this version's form.
      auto* children = static_cast<int32_t*>(EngineAlloc(count * sizeof(int32_t)));
      uint32_t again = 0;
      if (children == nullptr) {
        leftmost = below;
        continue;
      }
      if (!CandidatesOfLevel(file, leftmost, children, count, &again, &below)) {
        EngineFree(children);
        return false;
      }
      // Entering the nodes anew changes this level and those above it, never the one below,
      // whose walk starts from its leftmost node again.
      bool ok = true;
      for (uint32_t i = 0; i < count && i < again && ok; ++i) {
        ok = EnterInsideClosedDirectory(file, children[i]) &&
             EnterAboveLeftSibling(file, children[i]);
      }
      EngineFree(children);
      if (!ok) {
        return false;
      }
    }
    leftmost = below;
  }
  return true;
}

bool NodeBeginsWithCloser(OpenFileRecord* file, int32_t x) {
  BlockBuffer* node = WritableNode(file, x);
  EntryShape first{};
  return node != nullptr && node->first <= node->used &&
         DecodeEntry(node->Data(), node->used, node->first, &first) && first.kind == kKindCloser;
}

bool ClosedDirectorySeparator(OpenFileRecord* file, int32_t x, uint8_t* path, FoldedInto* folded) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const int32_t l = node->prev;
  const int depth = CountPrefixOpeners(node);
  if (l == 0 || depth < 0 || path[0] < 3) {
    return true;  // no left sibling to stay above: the ordinary path
  }
  BlockBuffer* left = WritableNode(file, l);
  if (left == nullptr) {
    return false;
  }
  uint8_t last[kComponentMax + 1];
  uint8_t key[kComponentMax + 1] = {2, 0xFF, 0xFF};
  bool wayOut = false;
  if (LastKeyInDirectory(left, depth, last) && AtLeastFFFF(last)) {
    if (last[0] < kComponentMax) {
      std::memcpy(key, last, static_cast<size_t>(last[0]) + 1);
      key[++key[0]] = 0x00;
    } else {
      wayOut = IsGreatestKey(last);
      key[0] = kComponentMax;
      std::memset(key + 1, 0xFF, kComponentMax);
    }
  }
  const int32_t context = path[0] - 3;  // the ordinary path ends with the component FF FF
  wayOut = wayOut || context + 1 + key[0] > kKeyPathMax;
  if (wayOut) {
    // Whatever entry the node has in the level above goes first: it is entered under
    // another path now, or not at all.
    if (!RemoveSeparator(file, x)) {
      return false;
    }
    if (ClosersFoldIntoLeft(file, x)) {
      int32_t shift = 0;
      if (!FoldClosersIntoLeft(file, x, &shift)) {
        return false;
      }
      folded->block = l;
      folded->shift = shift;
      return true;
    }
    if (MoveLastEntryOfLeftInto(file, x, depth, folded)) {
      node = WritableNode(file, x);
      if (node == nullptr || !SeparatorPath(node, path)) {
        MarkDamaged(file);
        return false;
      }
      return true;
    }
    if (IsDamaged(file)) {
      return false;
    }
    // Neither fits (the left sibling is full to its last byte and its last entry fills a
    // node of its own): the key chosen above serves although it is not above the left
    // sibling's last entry, or the path is longer than readers of the format keep. A search
    // under it still enters the left sibling first and reads on.
  }
  path[0] = static_cast<uint8_t>(context);
  AppendComponent(path, key);
  return true;
}
