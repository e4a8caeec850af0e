// Separators: the entry of a node in the level above, under the node's separator path, whose
// value is the node's block number (04 and 4 bytes big-endian). A separator is a lower bound
// of its node's content; searches that enter a node too far left read on to the right.
//
// One further rule when entering a node whose first own entry is the opener of K and whose
// next entry opens the directory named 00: the ordinary path (context, K, 00) as a data entry
// would collide with a directory K/00 that other separators may already have made in the
// parent level. When that directory exists there, the path goes on inside it, through every
// directory 00 the node opens, and ends with the smallest key inside the innermost one.
// Other writers end it with the entry after the chain instead (its key, FF FF for a closer,
// its key and 00 for an opener). Such paths are kept as they are; entering a right sibling
// (EnterStaleLeftAnew) and deleting a directory (DeleteFound) allow for where they lie.
//
// A node that begins with a closer is entered inside the directory that closes there, above
// every entry of its left sibling (closed_directory_separator.cpp); its search starts from
// the ordinary path, FF FF after the context, which is no greater than any path it may have
// been entered under, and reads on to the right. Files written by an earlier version of the
// engine hold such a node's entry just after the directory instead (its key with 00
// appended, outside it); those are still found that way, and removed with the directory.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/tree_search.h"
#include "engine/write/delete.h"
#include "engine/write/fold_nodes.h"
#include "engine/write/id_tracking.h"
#include "engine/write/insert.h"
#include "engine/write/separators.h"
#include "engine/write/write_common.h"

namespace {

void Append(uint8_t* path, const uint8_t* bytes, int32_t length) {
  uint8_t component[64];
  component[0] = static_cast<uint8_t>(length);
  std::memcpy(component + 1, bytes, static_cast<size_t>(length));
  AppendComponent(path, component);
}

void AppendByte(uint8_t* path, uint8_t byte) {
  Append(path, &byte, 1);
}

// The separator path of a node by the ordinary rule: where RemoveSeparator and
// RepointSeparator start to look for the node's entry.
bool NodeSeparatorPath(BlockBuffer* node, uint8_t* path) {
  return SeparatorPath(node, path) && path[0] <= 250;
}

// For a node whose first own entry is a closer, `ordinary` (the context, then FF FF) becomes
// the path just after the directory that closes there, where an earlier version of the
// engine entered such a node. False when there is none: the closer of the top level and a
// directory key of 63 bytes.
bool PathAfterClosedDirectory(const uint8_t* ordinary, uint8_t* path) {
  const int32_t context = ordinary[0] - 3;
  int32_t last = 0;
  for (int32_t at = 1; at <= context && ordinary[at] != 0; at += ordinary[at] + 1) {
    last = at;
  }
  if (context < 1 || last == 0 || ordinary[last] >= kComponentMax ||
      last + ordinary[last] != context || ordinary[context + 1] != 2) {
    return false;
  }
  std::memcpy(path, ordinary, static_cast<size_t>(context) + 1);
  path[0] = static_cast<uint8_t>(context + 1);
  path[last] = static_cast<uint8_t>(ordinary[last] + 1);
  path[context + 1] = 0x00;
  return true;
}

bool IsZeroOpener(const uint8_t* data, const EntryShape& shape) {
  return shape.kind == kKindOpener && shape.keyLength == 1 && data[shape.keyPosition - 1] == 0;
}

bool FitsPath(const uint8_t* path, int32_t more) {
  return path[0] + more < 250;
}

// A cursor at position 1 of the root, searching the level `level` for `path`.
int SearchLevel(OpenFileRecord* file, int16_t level, uint8_t* path, Cursor* cursor,
                ComponentReader* reader) {
  *cursor = MakeCursor(file);
  *reader = ComponentReader{};
  if (!EnterBlock(cursor, 1, 1)) {
    MarkDamaged(file);
    return 0;
  }
  return SearchTree(level, cursor, path, reader);
}

// The further rule. `path` holds the ordinary separator on entry; false on damage.
bool ApplyZeroDirectoryRule(OpenFileRecord* file, int32_t x, uint8_t* path) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const uint8_t* data = node->Data();
  EntryShape first{};
  EntryShape second{};
  if (node->first > node->used || !DecodeEntry(data, node->used, node->first, &first) ||
      first.kind != kKindOpener || first.end > node->used ||
      !DecodeEntry(data, node->used, first.end, &second) || !IsZeroOpener(data, second)) {
    return true;  // the ordinary rule holds
  }
  const int16_t level = node->level;
  uint8_t context[256];
  {
    Cursor probe = MakeCursor(file);
    if (!EnterBlock(&probe, x, node->first) || !ContextPath(&probe, context, 0)) {
      MarkDamaged(file);
      return false;
    }
  }
  node = WritableNode(file, x);
  if (node == nullptr || !FitsPath(context, first.keyLength + 4)) {
    return node != nullptr;
  }
  data = node->Data();
  uint8_t q[256];
  std::memcpy(q, context, static_cast<size_t>(context[0]) + 1);
  Append(q, data + first.keyPosition - 1, first.keyLength);
  uint8_t ordinaryBase[256];
  std::memcpy(ordinaryBase, q, static_cast<size_t>(q[0]) + 1);
  AppendByte(q, 0);
  Cursor cursor;
  ComponentReader reader;
  if (SearchLevel(file, static_cast<int16_t>(level + 1), q, &cursor, &reader) != 1 ||
      cursor.kind != kKindOpener) {
    // No directory K/00 above (a data entry under that path is an older separator, which the
    // ordinary path replaces): the ordinary path serves.
    return !IsDamaged(file);
  }
  // The first separator inside the directory found above (the node that follows in that
  // directory) is entered anew. When the entry after the directory's opener is an opener, the
  // walk goes on inside to the first separator; when the directory closes without one,
  // nothing is entered anew. The right sibling link of x is not touched: the sibling chain is
  // what the levels hang on.
  int depth = 1;
  for (uint32_t guard = 0; depth > 0 && guard < 4 * kBlockDataSize; ++guard) {
    if (!ReadEntry(&cursor)) {
      MarkDamaged(file);
      return false;
    }
    if (cursor.kind == kKindOpener) {
      ++depth;
    } else if (cursor.kind == kKindCloser) {
      --depth;
    } else if (cursor.kind == kKindData) {
      const int32_t y = cursor.child;
      if (!DeleteEntry(&cursor, true)) {
        return false;
      }
      if (y != x && !InsertSeparator(file, y)) {
        return false;
      }
      break;
    }
  }
  // The path runs through every directory 00 the node opens and ends with the smallest key
  // inside the innermost one. (Ending it with the node's next entry instead, as a closer's
  // FF FF or a key, stops being a lower bound as soon as something smaller is put in front
  // of that entry, which does not re-enter the node.)
  node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  data = node->Data();
  std::memcpy(path, ordinaryBase, static_cast<size_t>(ordinaryBase[0]) + 1);
  EntryShape shape{};
  for (int32_t p = first.end; p <= node->used && FitsPath(path, 4); p = shape.end) {
    if (!DecodeEntry(data, node->used, p, &shape)) {
      MarkDamaged(file);
      return false;
    }
    if (!IsZeroOpener(data, shape)) {
      break;
    }
    AppendByte(path, 0);
  }
  AppendByte(path, 0);
  return true;
}

// Finds the entry of node x in the level above: from where its separator path leads, read
// on to the right; when that fails, the whole level is scanned, so that no entry for a
// node can survive the node.
bool FindSeparatorOf(OpenFileRecord* file, int32_t x, Cursor* cursor) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const int16_t level = node->level;
  uint8_t path[256];
  if (!NodeSeparatorPath(node, path)) {
    MarkDamaged(file);
    return false;
  }
  ComponentReader reader;
  SearchLevel(file, static_cast<int16_t>(level + 1), path, cursor, &reader);
  if (IsDamaged(file)) {
    return false;
  }
  for (uint32_t guard = 0; guard < 2 * kBlockDataSize; ++guard) {
    if (cursor->kind == kKindData && cursor->child == x && cursor->node->level == level + 1) {
      return true;
    }
    if (cursor->end > cursor->node->used && (cursor->block == 1 || cursor->node->next == 0)) {
      break;
    }
    if (!ReadEntry(cursor)) {
      MarkDamaged(file);
      return false;
    }
  }
  // The slow way: the leftmost node of the parent level, then every node of it.
  *cursor = MakeCursor(file);
  if (!EnterBlock(cursor, 1, 1)) {
    MarkDamaged(file);
    return false;
  }
  for (uint32_t guard = 0; cursor->node->level > level + 1; ++guard) {
    Cursor probe = *cursor;
    probe.end = 1;
    bool descended = false;
    while (probe.end <= probe.node->used && probe.block == cursor->block) {
      if (!SkipEntry(&probe)) {
        MarkDamaged(file);
        return false;
      }
      if (probe.kind == kKindData) {
        if (!EnterBlock(cursor, probe.child, 1)) {
          MarkDamaged(file);
          return false;
        }
        descended = true;
        break;
      }
    }
    if (!descended || guard > 64) {
      MarkDamaged(file);
      return false;
    }
  }
  if (cursor->node->level != level + 1) {
    return false;
  }
  for (uint32_t hops = 0; hops <= file->blockLimit;) {
    if (cursor->end > cursor->node->used) {
      // The root's next field is the highest block in use, not a sibling: a level that is
      // the root ends with it.
      if (cursor->block == 1 || cursor->node->next == 0) {
        return false;
      }
      ++hops;
    }
    if (!ReadEntry(cursor)) {
      MarkDamaged(file);
      return false;
    }
    if (cursor->kind == kKindData && cursor->child == x) {
      return true;
    }
  }
  return false;
}

// After a search of the level above that did not match: whether it stopped on a data
// entry under a directory component of the path (rather than passing an entry of the same
// key inside that directory; the shorter path's own search tells them apart).
bool BlockedBySeparator(OpenFileRecord* file, int16_t level, const uint8_t* path,
                        const Cursor& cursor, const ComponentReader& reader) {
  if (cursor.kind != kKindData || reader.consumed <= 1) {
    return false;
  }
  // The path up to the component before the one the search could not take.
  int at = 1;
  int previousEnd = 0;
  int currentStart = 0;
  while (at <= path[0] && path[at] != 0 && at < reader.consumed) {
    previousEnd = currentStart;
    currentStart = at;
    at += path[at] + 1;
  }
  if (previousEnd == 0 && currentStart <= 1) {
    return false;
  }
  uint8_t shorter[256];
  std::memcpy(shorter, path, static_cast<size_t>(currentStart));
  shorter[0] = static_cast<uint8_t>(currentStart - 1);
  // The previous component must be the key the search stopped on.
  int last = 1;
  for (int i = 1; i <= shorter[0]; i += shorter[i] + 1) {
    last = i;
  }
  if (shorter[0] == 0 || CompareKeys(shorter + last, cursor.key) != 0) {
    return false;
  }
  Cursor probe;
  ComponentReader inner;
  return SearchLevel(file, static_cast<int16_t>(level + 1), shorter, &probe, &inner) == 1 &&
         probe.kind == kKindData;
}

// Component by component, as entries are ordered: a path that begins the other sorts first,
// as a directory's opener sorts before everything inside it.
int ComparePaths(const uint8_t* a, const uint8_t* b) {
  int32_t i = 1;
  int32_t j = 1;
  for (;;) {
    const bool aEnds = i > a[0] || a[i] == 0;
    const bool bEnds = j > b[0] || b[j] == 0;
    if (aEnds || bEnds) {
      return aEnds == bEnds ? 0 : (aEnds ? -1 : 1);
    }
    const int order = CompareKeys(a + i, b + j);
    if (order != 0) {
      return order;
    }
    i += a[i] + 1;
    j += b[j] + 1;
  }
}

// Where the content of node x begins, for a node whose first own entry is an opener: the
// directories open at its first position and those its leading openers open, then the key of
// the first data entry; when a closer comes first, the smallest key after the directory it
// closes (that key and 00); when nothing but openers follow, the smallest key inside the
// last (00). False when none can be formed, or the node begins otherwise.
bool OpenerNodeContentPath(OpenFileRecord* file, int32_t x, uint8_t* path) {
  Cursor probe = MakeCursor(file);
  if (!EnterBlock(&probe, x, 1)) {
    MarkDamaged(file);
    return false;
  }
  probe.end = probe.node->first;
  if (!ContextPath(&probe, path, 0)) {
    MarkDamaged(file);
    return false;
  }
  const BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  const uint8_t* data = node->Data();
  EntryShape shape{};
  for (int32_t p = node->first; p <= node->used; p = shape.end) {
    if (!DecodeEntry(data, node->used, p, &shape)) {
      MarkDamaged(file);
      return false;
    }
    if (p == node->first && shape.kind != kKindOpener) {
      return false;
    }
    if (shape.kind == kKindCloser) {
      int32_t last = 0;
      for (int32_t at = 1; at <= path[0] && path[at] != 0; at += path[at] + 1) {
        last = at;
      }
      if (last == 0 || path[last] >= kComponentMax || !FitsPath(path, 1)) {
        return false;
      }
      path[last] = static_cast<uint8_t>(path[last] + 1);
      path[last + path[last]] = 0x00;
      path[0] = static_cast<uint8_t>(path[0] + 1);
      return true;
    }
    if (!FitsPath(path, shape.keyLength + 1)) {
      return false;
    }
    uint8_t key[64];
    CopyEntryKey(data, shape, key);
    AppendComponent(path, key);
    if (shape.kind == kKindData) {
      return true;
    }
  }
  if (!FitsPath(path, 2)) {
    return false;
  }
  AppendByte(path, 0);
  return true;
}

// The child of the first separator at or after the place the cursor stands on in an index
// level (0 when the level ends first).
bool NextSeparatorChild(const Cursor& at, int32_t* child) {
  Cursor probe = at;
  probe.end = probe.start;
  *child = 0;
  for (uint32_t guard = 0; guard < 2 * kBlockDataSize; ++guard) {
    if (probe.end > probe.node->used && (probe.block == 1 || probe.node->next == 0)) {
      return true;
    }
    if (!ReadEntry(&probe)) {
      MarkDamaged(probe.file);
      return false;
    }
    if (probe.kind == kKindData) {
      *child = probe.child;
      return true;
    }
  }
  return true;
}

// The further rule as some writers apply it ends a node's path with the key of the entry
// after the chain of directories 00, not with the smallest key inside the innermost one. An
// entry put in front of that key, past the node's first position, does not enter the node
// anew, so its path then lies above its content (searches still reach that content from the
// node to the left). The path of a new right sibling, taken from that content, can then fall
// at or below the left sibling's entry. The left sibling is entered anew first, under the
// engine's own rule, which stays below its content whatever is put into it, so that the two
// entries stand in the order of their nodes. `cursor` and `found` are those of the search
// for `path`, and are renewed when the left sibling was.
bool EnterStaleLeftAnew(OpenFileRecord* file, int16_t level, int32_t left, uint8_t* path,
                        Cursor* cursor, ComponentReader* reader, int* found) {
  if (left == 0) {
    return true;
  }
  int32_t named = 0;
  if (!NextSeparatorChild(*cursor, &named)) {
    return false;
  }
  uint8_t content[256];
  if (named != left || !OpenerNodeContentPath(file, left, content) ||
      ComparePaths(path, content) <= 0) {
    return !IsDamaged(file);
  }
  if (!RemoveSeparator(file, left) || !InsertSeparator(file, left)) {
    return false;
  }
  *found = SearchLevel(file, static_cast<int16_t>(level + 1), path, cursor, reader);
  return !IsDamaged(file);
}

// Writes block b as the child of the separator the cursor stands on.
bool SetChildAt(OpenFileRecord* file, const Cursor& cursor, int32_t b) {
  BlockBuffer* parent = WritableNode(file, cursor.block);
  if (parent == nullptr || cursor.valueLength != 4 || cursor.valuePosition + 3 > parent->used) {
    MarkDamaged(file);
    return false;
  }
  uint8_t* data = parent->Data() + cursor.valuePosition - 1;
  data[0] = static_cast<uint8_t>(b >> 24);
  data[1] = static_cast<uint8_t>(b >> 16);
  data[2] = static_cast<uint8_t>(b >> 8);
  data[3] = static_cast<uint8_t>(b);
  MarkDirty(parent);
  return true;
}

}  // namespace

bool InsertSeparator(OpenFileRecord* file, int32_t x, FoldedInto* folded) {
  FoldedInto ignored;
  folded = folded != nullptr ? folded : &ignored;
  *folded = FoldedInto{};
  WriteDepthGuard depth(file);
  BlockBuffer* node = depth.ok() ? WritableNode(file, x) : nullptr;
  BlockBuffer* root = node == nullptr ? nullptr : WritableNode(file, 1);
  if (root == nullptr) {
    return false;
  }
  node = WritableNode(file, x);
  if (x == 1 || node->level >= root->level) {
    MarkDamaged(file);
    return false;
  }
  const int16_t level = node->level;
  uint8_t path[256];
  if (!NodeSeparatorPath(node, path)) {
    MarkDamaged(file);
    return false;
  }
  if (NodeBeginsWithCloser(file, x)) {
    if (!ClosedDirectorySeparator(file, x, path, folded)) {
      return false;
    }
    if (folded->block != 0) {
      return true;  // its closers went to the end of its left sibling
    }
  }
  if (!ApplyZeroDirectoryRule(file, x, path)) {
    return false;
  }
  node = WritableNode(file, x);  // the closer rule may have changed its neighbours
  if (node == nullptr) {
    return false;
  }
  const int32_t left = node->prev;
  const int32_t right = node->next;
  uint8_t value[5] = {4, static_cast<uint8_t>(x >> 24), static_cast<uint8_t>(x >> 16),
                      static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)};
  Cursor cursor;
  ComponentReader reader;
  int found = SearchLevel(file, static_cast<int16_t>(level + 1), path, &cursor, &reader);
  if (IsDamaged(file) || !EnterStaleLeftAnew(file, level, left, path, &cursor, &reader, &found)) {
    return false;
  }
  // A directory of the path that is a separator (data) entry above: the older separator of
  // a node that begins with K and K/00, entered when K/00 did not exist above. It makes way,
  // so that the directory can be made, and its node is entered again afterwards, when the
  // further rule leads its path inside that directory.
  int32_t blocked = 0;
  if (found == 0 && BlockedBySeparator(file, level, path, cursor, reader)) {
    blocked = cursor.child;
    if (!DeleteEntry(&cursor, true)) {
      return false;
    }
    found = SearchLevel(file, static_cast<int16_t>(level + 1), path, &cursor, &reader);
    if (IsDamaged(file)) {
      return false;
    }
  }
  // The path names a directory of the level above, where a data entry cannot go: the path
  // of a node of nothing but the opener of K and directories 00 (the further rule) when its
  // right sibling begins inside the innermost of them with another directory 00. The node is
  // folded into that sibling, which is then entered anew (it begins with those openers now).
  if (found == 1 && cursor.kind == kKindOpener && OpenersFoldIntoRight(file, x)) {
    folded->block = right;
    return FoldOpenersIntoRight(file, x) && RemoveSeparator(file, right) &&
           InsertSeparator(file, right);
  }
  // An entry already under this path that names this node is its older separator and is
  // replaced. One that names a neighbour: no path is both above every key of the left node
  // and no greater than the first key of the right one when one of the two holds no key of
  // its own to stand for. A node of nothing but the opener of K (and directories 00 after it,
  // by the further rule) shares its path with a right sibling that begins with the data entry
  // 00 inside them. (A node of nothing but closers takes a path inside the directory that
  // closes there and above its left sibling, which no neighbour needs; it is folded into its
  // left sibling by the closer rule itself where no such path exists, and here only where
  // the rule's last resort left it the path of its left sibling, or in files that an earlier
  // version of the engine wrote.) The keyless node is folded into the other, which
  // keeps the one entry: it stands for the other's first key either way. Only when no fold is
  // possible (closers that do not fit at the end of the left node) are both entries kept, in
  // the order of their nodes; a search under that path enters the left one and reads on.
  if (found == 1 && cursor.kind == kKindData) {
    const int32_t named = cursor.child;
    int32_t shift = 0;
    if (named == x) {
      if (!DeleteEntry(&cursor, true)) {
        return false;
      }
    } else if (named == right && right != 0 && OpenersFoldIntoRight(file, x)) {
      folded->block = right;
      return FoldOpenersIntoRight(file, x);
    } else if ((named == right || named == left) && named != 0 && ClosersFoldIntoLeft(file, x)) {
      if (!FoldClosersIntoLeft(file, x, &shift)) {
        return false;
      }
      folded->block = left;
      folded->shift = shift;
      return true;
    } else if (named == right && right != 0 && ClosersFoldIntoLeft(file, right)) {
      return FoldClosersIntoLeft(file, right, &shift) && SetChildAt(file, cursor, x);
    } else if (named == left) {
      cursor.start = cursor.end;
    }
  }
  cursor.isLong = 0;
  cursor.end = cursor.start;
  const EntryValue entryValue{value, 0};
  do {
    if (!BuildEntry(&cursor, &reader, entryValue)) {
      return false;
    }
  } while (NextComponent(path, &reader));
  RescopePointers(file, left);
  if (blocked != 0 && blocked != x) {
    return InsertSeparator(file, blocked);
  }
  return true;
}

bool RemoveSeparator(OpenFileRecord* file, int32_t x) {
  WriteDepthGuard depth(file);
  Cursor cursor;
  if (!depth.ok() || !FindSeparatorOf(file, x, &cursor)) {
    return !IsDamaged(file);
  }
  return DeleteEntry(&cursor, true);
}

bool RemoveSeparatorAfterClosedDirectory(OpenFileRecord* file, int32_t x, bool* removed) {
  bool ignored = false;
  removed = removed != nullptr ? removed : &ignored;
  *removed = false;
  WriteDepthGuard depth(file);
  BlockBuffer* node = depth.ok() ? WritableNode(file, x) : nullptr;
  if (node == nullptr) {
    return false;
  }
  uint8_t path[256];
  uint8_t after[256];
  if (!NodeBeginsWithCloser(file, x)) {
    return true;
  }
  node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  if (!NodeSeparatorPath(node, path)) {
    MarkDamaged(file);
    return false;
  }
  if (!PathAfterClosedDirectory(path, after)) {
    return true;
  }
  Cursor cursor;
  ComponentReader reader;
  if (SearchLevel(file, static_cast<int16_t>(node->level + 1), after, &cursor, &reader) == 1 &&
      cursor.kind == kKindData && cursor.child == x) {
    *removed = true;
    return DeleteEntry(&cursor, true);
  }
  return !IsDamaged(file);
}

bool EnterInsideClosedDirectory(OpenFileRecord* file, int32_t x) {
  bool removed = false;
  if (!RemoveSeparatorAfterClosedDirectory(file, x, &removed)) {
    return false;
  }
  return !removed || InsertSeparator(file, x);
}

bool NodeHasSeparatorPath(OpenFileRecord* file, int32_t x) {
  BlockBuffer* node = WritableNode(file, x);
  if (node == nullptr) {
    return false;
  }
  uint8_t path[256];
  if (!NodeSeparatorPath(node, path)) {
    MarkDamaged(file);
    return false;
  }
  return true;
}

bool RepointSeparator(OpenFileRecord* file, int32_t x, int32_t b) {
  Cursor cursor;
  if (!FindSeparatorOf(file, x, &cursor)) {
    return false;  // a node no separator names cannot be moved: nothing would lead to it
  }
  return SetChildAt(file, cursor, b);
}
