// The last leaf of a Put as the start of the next Put's search (see last_leaf.h).
#include "engine/last_leaf.h"

#include "engine/engine_failure.h"
#include "engine/lookup.h"
#include "engine/tree_search.h"

namespace {

// One candidate for the whole process: ordered loads go into one file at a time, and a Put
// into another file or any other change simply sends the next search to the root.
struct LastLeaf {
  const OpenFileRecord* file = nullptr;
  uint32_t openSerial = 0;
  uint32_t changes = 0;  // CacheChangeCount() when it was remembered
  int32_t block = 0;
  uint32_t searches = 0;  // LastLeafSearchCount
};

LastLeaf& Remembered() {
  static LastLeaf last;
  return last;
}

// The remembered leaf of this file, unchanged since, or 0.
int32_t CandidateLeaf(const OpenFileRecord* file) {
  const LastLeaf& last = Remembered();
  if (last.file != file || last.openSerial != file->openSerial ||
      last.changes != CacheChangeCount() || last.block <= 1 ||
      static_cast<uint32_t>(last.block) > file->blockLimit) {
    return 0;
  }
  return last.block;
}

// The walk reached the end of the leaf: it goes on in the right sibling as the root search's
// walk would, when that sibling is cached, links back and opens no directory at its start
// (then none was open at the leaf's end, so the walk stood at the top level there). A
// deletion or a split can leave the top level's closer alone in the last leaf, and ordered
// Puts then go to the end of the leaf before it.
bool EnterRightSibling(Cursor* c) {
  const int32_t next = c->node->next;
  if (next <= 1 || static_cast<uint32_t>(next) > c->file->blockLimit) {
    return false;
  }
  BlockBuffer* right = FindCachedBlock(c->file, next);
  if (right == nullptr || !NodeHeaderSound(right) || right->level != 0 || right->prev != c->block ||
      right->first != 1) {
    return false;
  }
  c->block = next;
  c->node = right;
  c->end = right->first;
  ++c->siblingHops;
  return true;
}

bool SearchFromLastLeaf(IdEntry* entry, const uint8_t* path, Cursor* cursor,
                        ComponentReader* reader, int* found) {
  OpenFileRecord* file = entry->file;
  // One component, relative to the whole tree: path = (n + 1, n, key bytes).
  if (entry->scopeBlock != 1 || entry->scopePosition != 1 || path[0] < 2 || path[1] == 0 ||
      path[1] + 1 != path[0]) {
    return false;
  }
  const int32_t leaf = CandidateLeaf(file);
  if (leaf == 0) {
    return false;
  }
  // A leaf no longer cached is left to the root search: reading it here could fail where the
  // root search would not have read it at all.
  const BlockBuffer* node = FindCachedBlock(file, leaf);
  if (node == nullptr || !NodeHeaderSound(node) || node->level != 0 || node->first != 1 ||
      node->used < 1) {
    return false;
  }
  EntryShape first;
  if (!DecodeEntry(node->Data(), node->used, 1, &first) ||
      (first.kind != kKindData && first.kind != kKindOpener)) {
    return false;
  }
  ComponentReader r{};
  r.consumed = 1;
  if (!NextComponent(path, &r)) {
    return false;
  }
  uint8_t firstKey[64];
  CopyEntryKey(node->Data(), first, firstKey);
  if (CompareKeys(r.component, firstKey) <= 0) {
    return false;
  }
  Cursor c = MakeCursor(file);
  if (!EnterBlock(&c, leaf, 1)) {
    return false;
  }
  int stop = FindInLevel(&c, r.component, true);
  if (stop == kEndOfNode && !EnterRightSibling(&c)) {
    return false;  // the place lies beyond this leaf
  }
  if (stop == kEndOfNode && (stop = FindInLevel(&c, r.component, true)) == kEndOfNode) {
    return false;
  }
  *cursor = c;
  *reader = r;
  ++Remembered().searches;
  // After the last component SearchTree reads no further one; a match is a find.
  *found = stop == kFoundInLevel && !NextComponent(path, reader) ? 1 : 0;
  return true;
}

}  // namespace

bool SearchForPut(IdEntry* entry, uint8_t* path, Cursor* cursor, ComponentReader* reader,
                  int* found) {
  if (QuickLookup(entry, path)) {
    *cursor = MakeCursor(entry->file);
    if (!EnterBlock(cursor, static_cast<int32_t>(entry->currentBlock), entry->currentStart)) {
      return false;
    }
  } else if (SearchFromLastLeaf(entry, path, cursor, reader, found)) {
    return true;
  } else if (!StartLookup(entry, path, cursor, false)) {
    return false;
  }
  *found = SearchTree(0, cursor, path, reader);
  return true;
}

void RememberPutLeaf(const Cursor* cursor) {
  LastLeaf& last = Remembered();
  last.file = cursor->file;
  last.openSerial = cursor->file->openSerial;
  last.changes = CacheChangeCount();
  last.block = cursor->block;
}

uint32_t LastLeafSearchCount() {
  return Remembered().searches;
}
