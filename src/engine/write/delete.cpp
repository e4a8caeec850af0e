// LocalDelete, and the deletion of entries and whole directories behind it and behind the
// replacement of an entry by a put, also across nodes and levels.
//
// A directory is removed level by level from the highest level where its path occurs: at
// each level C marks where it begins and T the node where it ends (where T finds the
// directory's opener again, in that node's context prefix). The nodes between C and T lie
// wholly inside the directory; they join the free list as one run without being read, and
// only the two ends are cut. A node whose first own entry goes is entered anew in its
// parent; a node left without own entries is freed.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/lookup.h"
#include "engine/read/tree_search.h"
#include "engine/write/delete.h"
#include "engine/write/id_tracking.h"
#include "engine/write/separators.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

namespace {

// Reads the entry at end, unless the cursor stands after the last node of its level (there
// is nothing to read; the last node of a level always ends with the top level's closer).
bool StepOnto(Cursor* cursor) {
  if (cursor->end > cursor->node->used && cursor->node->next == 0) {
    cursor->start = cursor->end;
    cursor->kind = kKindCloser;
    return true;
  }
  if (!SkipEntry(cursor)) {
    MarkDamaged(cursor->file);
    return false;
  }
  return true;
}

// Positions of the openers of a node's context prefix; a prefix a reader can follow has at
// most 128 (ContextPath keeps no more).
constexpr int kMostPrefixOpeners = 128;
bool PrefixOpeners(const BlockBuffer* node, int32_t* begins, int* count) {
  EntryShape shape{};
  *count = 0;
  for (int32_t p = 1; p < node->first; p = shape.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &shape) || shape.kind != kKindOpener ||
        *count == kMostPrefixOpeners) {
      return false;
    }
    begins[(*count)++] = p;
  }
  return true;
}

// Moves the cursor into the right sibling of its node and sets s to the prefix opener there
// that re-opens the directory being deleted (depth levels open inside it).
bool EnterContinuation(Cursor* cursor, int depth, int32_t* s) {
  if (!Reread(cursor)) {
    return false;
  }
  const int32_t next = cursor->node->next;
  if (next == 0 || !EnterBlock(cursor, next, 1) || !Reread(cursor)) {
    MarkDamaged(cursor->file);
    return false;
  }
  int32_t begins[kMostPrefixOpeners];
  int count = 0;
  if (!PrefixOpeners(cursor->node, begins, &count) || depth > count) {
    MarkDamaged(cursor->file);
    return false;
  }
  *s = begins[count - depth];
  cursor->end = cursor->node->first;
  return true;
}

// Links the nodes strictly between blocks c and t (one level, c left of t) onto the free
// list in one run. Only the ends of the run are read, to check that they are what the
// links say.
bool ReleaseRun(OpenFileRecord* file, int32_t c, int32_t t) {
  BlockBuffer* cn = WritableNode(file, c);
  if (cn == nullptr) {
    return false;
  }
  const int16_t level = cn->level;
  const int32_t f = cn->next;
  BlockBuffer* tn = WritableNode(file, t);
  if (tn == nullptr) {
    return false;
  }
  const int32_t last = tn->prev;
  if (f == t) {
    return true;
  }
  // An id may stand in one of the nodes of the run. Its block keeps its old content or takes
  // another node (a later split, a move by compaction), where a quick lookup would find keys
  // that are gone or belong to another directory; every lookup goes to the scope instead.
  ForgetQuickKeys(file);
  BlockBuffer* fb = WritableNode(file, f);
  BlockBuffer* lb = fb == nullptr ? nullptr : WritableNode(file, last);
  fb = lb == nullptr ? nullptr : WritableNode(file, f);
  if (fb == nullptr || f <= 2 || last <= 2 || fb->level != level || fb->prev != c ||
      lb->level != level || lb->next != t) {
    MarkDamaged(file);
    return false;
  }
  BlockBuffer* root = WritableNode(file, 1);
  if (root == nullptr) {
    return false;
  }
  const int32_t head = root->prev;
  root->prev = last;
  MarkDirty(root);
  fb = WritableNode(file, f);
  if (fb == nullptr) {
    return false;
  }
  fb->prev = head;
  fb->level = -1;
  fb->next = 0;
  fb->first = 0;
  fb->used = 0;
  MarkDirty(fb);
  tn = GetBlock(file, t);
  cn = tn == nullptr ? nullptr : GetBlock(file, c);
  tn = cn == nullptr ? nullptr : GetBlock(file, t);
  if (tn == nullptr) {
    MarkDamaged(file);
    return false;
  }
  tn->prev = c;
  cn->next = t;
  MarkDirty(tn);
  MarkDirty(cn);
  return true;
}

// Whether the cursor stands on the opener of a directory 00 in the chain that follows the
// opener its node begins with: that opener, then only openers of directories 00 up to the
// cursor. The further separator rule leads such a node's separator through every directory
// of the chain, so it goes with any of them.
bool OpensInTheZeroChainOfTheFirstOpener(const Cursor* c) {
  const BlockBuffer* node = c->node;
  if (c->kind != kKindOpener || c->key[0] != 1 || c->key[1] != 0 || node->first > node->used) {
    return false;
  }
  EntryShape shape{};
  if (!DecodeEntry(node->Data(), node->used, node->first, &shape) || shape.kind != kKindOpener) {
    return false;
  }
  for (int32_t p = shape.end; p < c->start; p = shape.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &shape) || shape.kind != kKindOpener ||
        shape.keyLength != 1 || node->Data()[shape.keyPosition - 1] != 0) {
      return false;
    }
  }
  return shape.end == c->start;
}

// For a cursor on an opener in an index level: the child of the first separator inside that
// directory (0 when it holds none).
bool FirstChildInside(const Cursor& at, int32_t* child) {
  Cursor probe = at;
  *child = 0;
  int depth = 1;
  for (uint32_t guard = 0; depth > 0 && guard < 4 * kBlockDataSize; ++guard) {
    if (probe.end > probe.node->used && (probe.block == 1 || probe.node->next == 0)) {
      return true;
    }
    if (!ReadEntry(&probe)) {
      MarkDamaged(probe.file);
      return false;
    }
    if (probe.kind == kKindOpener) {
      ++depth;
    } else if (probe.kind == kKindCloser) {
      --depth;
    } else {
      *child = probe.child;
      return true;
    }
  }
  return true;
}

// Before a deletion with upkeep off removes positions from s on in the cursor's node: when s
// is the innermost opener of the node's prefix and the node's first own entry is a closer,
// that closer ends the directory being deleted, and the node's entry lies just after that
// directory in the level above, which lost only what was inside it. That entry goes first;
// the node is entered anew (or freed) by the removal.
bool ReleaseSeparatorAfterDirectory(Cursor* cursor, int32_t s) {
  if (!Reread(cursor)) {
    return false;
  }
  const BlockBuffer* node = cursor->node;
  EntryShape shape{};
  if (s >= node->first || !DecodeEntry(node->Data(), node->used, s, &shape) ||
      shape.kind != kKindOpener || shape.end != node->first) {
    return true;
  }
  return RemoveSeparatorAfterClosedDirectory(cursor->file, cursor->block) && Reread(cursor);
}

// After a directory was deleted level by level: the nodes whose separators the search
// matched on the way down are entered in their parents again, as the separator that matched
// may have gone with the directory while the node kept its entries.
bool EnterMatchedChildrenAgain(OpenFileRecord* file, const int32_t* children, int count) {
  for (int i = 0; i < count; ++i) {
    // A node emptied and freed meanwhile (level -1) needs nothing.
    BlockBuffer* node = GetBlock(file, children[i]);
    if (node == nullptr) {
      MarkDamaged(file);
      return false;
    }
    // A node that begins with a data entry was named by that entry's own path: it was the
    // entry deleted, and RemoveRange has entered the node anew already.
    EntryShape first{};
    if (node->level < 0 || !NodeHeaderSound(node) || node->used < node->first ||
        (DecodeEntry(node->Data(), node->used, node->first, &first) && first.kind == kKindData)) {
      continue;
    }
    if (!InsertSeparator(file, children[i])) {
      return false;
    }
  }
  return true;
}

// After a directory was deleted level by level: the nodes whose separators ran inside it by
// the rule for a chain of directories 00 (or by the further rule of other writers) lost
// their separators with it though they keep their entries; each that still holds own entries
// has its entry in the parent removed, where one is left, and is entered anew.
bool EnterZeroChainNodesAgain(OpenFileRecord* file, const int32_t* nodes, int count) {
  for (int i = 0; i < count; ++i) {
    BlockBuffer* node = GetBlock(file, nodes[i]);
    if (node == nullptr) {
      MarkDamaged(file);
      return false;
    }
    if (node->level >= 0 && NodeHeaderSound(node) && node->used >= node->first &&
        (!RemoveSeparator(file, nodes[i]) || !InsertSeparator(file, nodes[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool RemoveRange(Cursor* cursor, bool upkeep) {
  OpenFileRecord* file = cursor->file;
  WriteDepthGuard depth(file);
  if (!depth.ok() || !Reread(cursor)) {
    return false;
  }
  const int32_t start = cursor->start;
  const int32_t end = cursor->end;
  BlockBuffer* node = cursor->node;
  if (start < 1 || end < start || end > node->used + 1) {
    MarkDamaged(file);
    return false;
  }
  const bool atFirst = start <= node->first;
  if (atFirst) {
    if (upkeep && cursor->block != 1 && !RemoveSeparator(file, cursor->block)) {
      return false;
    }
    if (!Reread(cursor)) {
      return false;
    }
    node = cursor->node;
    node->first = static_cast<int16_t>(end < node->first ? node->first - (end - start) : start);
  }
  uint8_t* data = node->Data();
  const int32_t removed = end - start;
  std::memmove(data + start - 1, data + end - 1, static_cast<size_t>(node->used - end + 1));
  std::memset(data + node->used - removed, 0, static_cast<size_t>(removed));
  node->used = static_cast<int16_t>(node->used - removed);
  MarkDirty(node);
  RemoveTracking(file, cursor->block, start, end);
  if (node->used < node->first && cursor->block > 2 && node->prev != 0) {
    // Nothing of its own is left: ids in it continue in its right sibling, where the same
    // directories are open, and the node is freed.
    const int32_t left = node->prev;
    const int32_t right = node->next;
    if (right != 0) {
      MoveTracking(file, cursor->block, 0, right, 0);
    }
    if (!FreeNode(file, cursor->block)) {
      return false;
    }
    BlockBuffer* l = WritableNode(file, left);
    if (l == nullptr) {
      return false;
    }
    cursor->block = left;
    cursor->node = l;
    cursor->start = cursor->end = l->used + 1;
    return true;
  }
  // A node without own entries that has no left sibling (the leftmost node of an
  // index level, which always starts with the empty key, never gets here on a sound tree)
  // is kept rather than freed, so that its level keeps a head.
  if (atFirst && cursor->block != 1 && node->used >= node->first) {
    // A node left without a key of its own may be folded into a neighbour instead; the
    // cursor then goes on where its entries went.
    FoldedInto folded;
    if (!InsertSeparator(file, cursor->block, &folded)) {
      return false;
    }
    if (folded.block != 0) {
      cursor->block = folded.block;
      cursor->start = cursor->end = start + folded.shift;
      return Reread(cursor);
    }
    if (!Reread(cursor)) {
      return false;
    }
    // A node left beginning with a closer may have taken its left sibling's last entry in
    // front of what the cursor stands on.
    cursor->start = cursor->end = start + (folded.movedFrom != 0 ? folded.movedSize : 0);
    return true;
  }
  cursor->start = cursor->end = start;
  return true;
}

bool DeleteEntry(Cursor* cursor, bool upkeep) {
  OpenFileRecord* file = cursor->file;
  WriteDepthGuard guard(file);
  if (!guard.ok() || !Reread(cursor)) {
    return false;
  }
  int32_t s = cursor->start;
  if (cursor->kind == kKindOpener) {
    int depth = 1;
    for (uint64_t steps = 0; depth > 0; ++steps) {
      if (steps > uint64_t{kBlockDataSize} * (file->blockLimit + 2)) {
        MarkDamaged(file);
        return false;
      }
      if (!Reread(cursor)) {
        return false;
      }
      if (cursor->end > cursor->node->used) {
        if (!upkeep && !ReleaseSeparatorAfterDirectory(cursor, s)) {
          return false;
        }
        cursor->start = s;
        cursor->end = cursor->node->used + 1;
        if (!RemoveRange(cursor, upkeep) || !EnterContinuation(cursor, depth, &s)) {
          return false;
        }
        continue;
      }
      if (!SkipEntry(cursor)) {
        MarkDamaged(file);
        return false;
      }
      if (cursor->kind == kKindOpener) {
        ++depth;
      } else if (cursor->kind == kKindCloser) {
        --depth;
      }
    }
  }
  if (!upkeep && !ReleaseSeparatorAfterDirectory(cursor, s)) {
    return false;
  }
  cursor->start = s;
  if (!RemoveRange(cursor, upkeep) || !Reread(cursor)) {
    return false;
  }
  return StepOnto(cursor);
}

bool DeleteFound(Cursor* c, uint8_t* path) {
  OpenFileRecord* file = c->file;
  if (!Reread(c)) {
    return false;
  }
  if (c->node->level == 0) {
    return DeleteEntry(c, false);
  }
  Cursor t = *c;
  ComponentReader reader{};
  // Separators matched on the way down. A separator is only a lower bound: the one under
  // a data entry's path may belong to a node that begins with the enclosing directory's
  // opener (whose path ends with 00 as well), and that node keeps all its entries. Each
  // such node is entered again once the deletion is done.
  int32_t matchedChildren[64];
  int matched = 0;
  // Nodes that begin with the opener of K followed by directories 00, one of them the
  // directory being deleted: their separators ran inside it above and went with it, though
  // they keep K.
  int32_t zeroRuleNodes[64];
  int zeroRule = 0;
  // The node named first inside the directory at the level above. When the directory begins
  // inside that node, after its first position, the node's separator ran inside the
  // directory and went with it: the further rule as other writers apply it ends the path
  // with the key of the entry after the chain of directories 00, and with that key and 00
  // when that entry opens a directory, the one deleted here.
  int32_t namedInside = 0;
  for (int round = 0;; ++round) {
    if (round > 63) {
      MarkDamaged(file);
      return false;
    }
    if (c->node->level > 0 && c->kind == kKindData && c->child != 0) {
      matchedChildren[matched++] = c->child;
    }
    if (OpensInTheZeroChainOfTheFirstOpener(c) ||
        (c->block == namedInside && c->start > c->node->first)) {
      zeroRuleNodes[zeroRule++] = c->block;
    }
    namedInside = 0;
    if (c->node->level > 0 && c->kind == kKindOpener && !FirstChildInside(*c, &namedInside)) {
      return false;
    }
    // a. Trim: the whole nodes between the two ends go at once, then both ends are cut.
    if (t.block != c->block) {
      // Ids stand only in leaves; those standing in the leaves about to be freed are found
      // while those leaves still hold what they held.
      if (c->node->level == 0 && c->node->next != t.block) {
        TrackOntoDirectoryEnd(file, c->block, &t);
      }
      if (!ReleaseRun(file, c->block, t.block) || !Reread(c)) {
        return false;
      }
      c->end = c->node->used + 1;
      if (!RemoveRange(c, false)) {
        return false;
      }
    }
    const int32_t leftOfC = c->node->prev;
    if (!DeleteEntry(&t, false) || !Reread(&t)) {
      return false;
    }
    // C's own node may have been emptied and freed on the way: C then continues in the
    // node left of T, which keeps what C's level still holds before the directory. When
    // T's node is that very node (C's node, left with nothing but closers, was folded into
    // its left sibling, and T followed), C continues there.
    if (c->block != t.block && c->block != t.node->prev) {
      const int32_t to = t.block == leftOfC ? leftOfC : t.node->prev;
      if (!EnterBlock(c, to, 1) || !Reread(c)) {
        MarkDamaged(file);
        return false;
      }
      c->start = c->end = c->node->used + 1;
    }
    if (!Reread(c)) {
      return false;
    }
    // b. Descend to the next level, where the directory begins in the child of the last
    // separator before it and ends in the child of the last separator inside it.
    if (c->node->level == 0) {
      break;
    }
    const int16_t level = c->node->level;
    if (c->previousChild != 0 && !EnterBlock(c, c->previousChild, 1)) {
      MarkDamaged(file);
      return false;
    }
    c->end = 1;
    if (SearchTree(kSearchHighestMatch, c, path, &reader) != 1) {
      if (IsDamaged(file)) {
        return false;
      }
      t = *c;
      break;
    }
    if (c->node->level >= level) {
      MarkDamaged(file);
      return false;
    }
    if (t.previousChild == 0) {
      t = *c;
      continue;
    }
    const int32_t endChild = t.previousChild;
    t = MakeCursor(file);
    if (!EnterBlock(&t, endChild, 1)) {
      MarkDamaged(file);
      return false;
    }
    if (SearchTree(c->node->level, &t, path, &reader) != 1) {
      if (IsDamaged(file)) {
        return false;
      }
      // The end of the directory was not found where the level above said: the
      // deletion goes on from its start, node by node, which needs no such guide.
      ReportFailure(file, kHookKeyLost1);
      t = *c;
    }
    if (!Reread(c)) {
      return false;
    }
  }
  if (!EnterMatchedChildrenAgain(file, matchedChildren, matched) ||
      !EnterZeroChainNodesAgain(file, zeroRuleNodes, zeroRule)) {
    return false;
  }
  *c = t;
  return true;
}

bool LocalDelete(EngineId id, const uint8_t* keyPath) {
  IdEntry* entry = ChangeableIdEntry(id);
  if (entry == nullptr || !ValidKeyPath(keyPath)) {
    return false;
  }
  OpenFileRecord* file = entry->file;
  // Removing a first entry re-enters its node, whose new separator may need a split.
  if (!EnoughBlocksForInsert(file) || (entry = ChangeableIdEntry(id)) == nullptr) {
    return false;
  }
  uint8_t path[kKeyPathBuffer];
  std::memcpy(path, keyPath, static_cast<size_t>(keyPath[0]) + 1);
  Cursor c;
  ComponentReader reader{};
  if (!StartLookup(entry, path, &c, false)) {
    return false;
  }
  int found = SearchTree(kSearchHighestMatch, &c, path, &reader);
  if (IsDamaged(file)) {
    return false;
  }
  if (found == 1 && c.node->level > 0 && c.kind == kKindData) {
    // A match on a separator above the leaves does not prove the entry exists: the
    // separator of a node that begins with the opener of K is the path K, 00 whatever K
    // holds. The leaves decide.
    uint8_t leafPath[kKeyPathBuffer];
    std::memcpy(leafPath, keyPath, static_cast<size_t>(keyPath[0]) + 1);
    Cursor leaf;
    ComponentReader leafReader{};
    if (!StartLookup(entry, leafPath, &leaf, false)) {
      return false;
    }
    if (SearchTree(0, &leaf, leafPath, &leafReader) != 1) {
      if (IsDamaged(file)) {
        return false;
      }
      found = 0;
      c = leaf;
    }
  }
  if (found == 1 && !DeleteFound(&c, path)) {
    return false;
  }
  entry = IdEntryOf(id);
  UpdateCurrent(entry, nullptr, &c);
  MarkActivity();
  return found == 1;
}
