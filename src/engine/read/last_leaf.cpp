// The last leaf of a Put as the start of the next Put's search (see last_leaf.h).
#include "engine/read/last_leaf.h"

#include <cstring>

#include "engine/engine_failure.h"
#include "engine/engine_state.h"
#include "engine/read/lookup.h"
#include "engine/read/tree_search.h"

namespace {

// The remembered leaf of this file, unchanged since, or 0.
int32_t CandidateLeaf(const OpenFileRecord* file) {
  const LastLeafState& last = Engine().lastLeaf;
  if (last.file != file || last.openSerial != file->openSerial ||
      last.changes != CacheChangeCount() || last.block <= 1 ||
      static_cast<uint32_t>(last.block) > file->blockLimit) {
    return 0;
  }
  return last.block;
}

// The directories a node's context prefix opens, as a key path (128 bytes of room). False
// for anything but openers there, or a path too long; nothing is marked damaged here, as the
// root search, which such a node is left to, may never read those bytes.
bool ContextOf(const BlockBuffer* node, uint8_t* output) {
  output[0] = 0;
  EntryShape s;
  for (int32_t p = 1; p < node->first; p = s.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &s) || s.kind != kKindOpener ||
        output[0] + s.keyLength + 1 > kKeyPathMax) {
      return false;
    }
    uint8_t* at = output + output[0] + 1;
    at[0] = static_cast<uint8_t>(s.keyLength);
    std::memcpy(at + 1, node->Data() + s.keyPosition - 1, static_cast<size_t>(s.keyLength));
    output[0] = static_cast<uint8_t>(output[0] + s.keyLength + 1);
  }
  return true;
}

// Whether `path` sorts after the path of the node's first own entry (its context and its key):
// at the first component where they differ it is greater, or it goes on below that entry.
// Then every entry in the leaves before the node sorts before the path.
bool AfterFirstEntry(const BlockBuffer* node, const uint8_t* path) {
  uint8_t first[kKeyPathBuffer];
  EntryShape s;
  if (node->first > node->used || !ContextOf(node, first) ||
      !DecodeEntry(node->Data(), node->used, node->first, &s) ||
      (s.kind != kKindData && s.kind != kKindOpener) || first[0] + s.keyLength + 1 > kKeyPathMax) {
    return false;
  }
  uint8_t key[64];
  CopyEntryKey(node->Data(), s, key);
  AppendComponent(first, key);
  ComponentReader mine{};
  ComponentReader theirs{};
  mine.consumed = theirs.consumed = 1;
  while (NextComponent(first, &theirs)) {
    if (!NextComponent(path, &mine)) {
      return false;  // the path names that entry or a directory around it
    }
    const int order = CompareKeys(mine.component, theirs.component);
    if (order != 0) {
      return order > 0;
    }
  }
  return NextComponent(path, &mine);
}

// The walk reached the end of the leaf: it goes on in the right sibling as the root search's
// walk would, when that sibling is cached, links back and opens at its start exactly the
// directories the walk has entered (`entered`, a key path): then the walk stood in the level
// it matches, not inside a directory it skips. A deletion or a split can leave a level's
// closers alone in a leaf, and ordered Puts then go to the end of the leaf before it.
bool EnterRightSibling(Cursor* c, const uint8_t* entered, int enteredLength) {
  const int32_t next = c->node->next;
  if (next <= 1 || static_cast<uint32_t>(next) > c->file->blockLimit) {
    return false;
  }
  BlockBuffer* right = FindCachedBlock(c->file, next);
  uint8_t context[kKeyPathBuffer];
  if (right == nullptr || !NodeHeaderSound(right) || right->level != 0 || right->prev != c->block ||
      !ContextOf(right, context) || context[0] != enteredLength ||
      std::memcmp(context + 1, entered, static_cast<size_t>(enteredLength)) != 0) {
    return false;
  }
  c->block = next;
  c->node = right;
  c->end = right->first;
  ++c->siblingHops;
  return true;
}

// SearchTree's matching at the leaf level, from position 1 of the leaf (its context prefix
// stands for the directories open there), confined to the leaf and one right sibling. False
// when the place lies beyond them.
bool MatchInLeaf(Cursor* c, const uint8_t* path, ComponentReader* reader, int* found) {
  bool matched = false;
  bool crossed = false;
  c->kind = kKindOpener;
  for (;;) {
    if (!NextComponent(path, reader)) {
      matched = true;
      break;
    }
    if (c->kind == kKindData) {
      c->previousChild = c->child;
      break;
    }
    int stop = FindInLevel(c, reader->component, true);
    if (stop == kEndOfNode) {
      // The directories entered: the path before the component being matched.
      const int entered = reader->consumed - reader->component[0] - 2;
      if (crossed || !EnterRightSibling(c, path + 1, entered)) {
        return false;
      }
      crossed = true;
      stop = FindInLevel(c, reader->component, true);
      if (stop == kEndOfNode) {
        return false;
      }
    }
    if (stop == kLevelFailed) {
      *found = 0;
      return true;
    }
    if (stop != kFoundInLevel) {
      break;
    }
  }
  *found = matched ? 1 : 0;
  return true;
}

bool SearchFromLastLeaf(IdEntry* entry, const uint8_t* path, Cursor* cursor,
                        ComponentReader* reader, int* found) {
  OpenFileRecord* file = entry->file;
  if (entry->scopeBlock != 1 || entry->scopePosition != 1 || path[0] < 2 || path[1] == 0) {
    return false;  // only paths from the top of the tree
  }
  const int32_t leaf = CandidateLeaf(file);
  if (leaf == 0) {
    return false;
  }
  // A leaf no longer cached is left to the root search: reading it here could fail where the
  // root search would not have read it at all.
  const BlockBuffer* node = FindCachedBlock(file, leaf);
  if (node == nullptr || !NodeHeaderSound(node) || node->level != 0 ||
      !AfterFirstEntry(node, path)) {
    return false;
  }
  Cursor c = MakeCursor(file);
  ComponentReader r{};
  r.consumed = 1;
  if (!EnterBlock(&c, leaf, 1) || !MatchInLeaf(&c, path, &r, found)) {
    return false;
  }
  *cursor = c;
  *reader = r;
  ++Engine().lastLeaf.searches;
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
  LastLeafState& last = Engine().lastLeaf;
  last.file = cursor->file;
  last.openSerial = cursor->file->openSerial;
  last.changes = CacheChangeCount();
  last.block = cursor->block;
}

uint32_t LastLeafSearchCount() {
  return Engine().lastLeaf.searches;
}
