// Steps backwards through a directory. Entries can only be decoded forwards, so a step back
// rescans from a known boundary (the node's first own entry, or the scope position) and keeps
// track of the depth: an opener lowers it by one, a closer raises it. The entry before a
// closer is the opener of the directory that closer ends, the last opener at the depth the
// scan has after the closer; when that opener began in an earlier node, the walk goes left
// until a node reaches that depth.
#include "engine/engine_failure.h"
#include "engine/read/lookup.h"
#include "engine/read/tree_search.h"

namespace {

struct ScanResult {
  int depth = 0;       // depth at the scan's end, relative to its start
  int bestDepth = -1;  // highest depth at which an opener began
  int32_t bestOpener = 0;
  uint8_t lastKind = kKindNone;
  int32_t lastStart = 0;
};

bool ScanNode(const BlockBuffer* node, int32_t from, int32_t to, ScanResult* r) {
  EntryShape s;
  for (int32_t p = from; p < to && p <= node->used; p = s.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &s)) {
      return false;
    }
    if (s.kind == kKindOpener) {
      if (r->depth >= r->bestDepth) {
        r->bestDepth = r->depth;
        r->bestOpener = p;
      }
      --r->depth;
    } else if (s.kind == kKindCloser) {
      ++r->depth;
    }
    r->lastKind = s.kind;
    r->lastStart = p;
  }
  return true;
}

// The last opener at `wanted` depth from `from` (an opener at depth `depth`) up to `to`.
int32_t LastOpenerAtDepth(const BlockBuffer* node, int32_t from, int depth, int32_t to,
                          int wanted) {
  int32_t found = 0;
  EntryShape s;
  for (int32_t p = from; p < to && p <= node->used; p = s.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &s)) {
      return 0;
    }
    if (s.kind == kKindOpener) {
      if (depth == wanted) {
        found = p;
      }
      --depth;
    } else if (s.kind == kKindCloser) {
      ++depth;
    }
  }
  return found;
}

// The left sibling of block `from`: a node of the same level that links back to it.
BlockBuffer* LeftNode(OpenFileRecord* file, int32_t n, int32_t from, int16_t level) {
  BlockBuffer* b = GetBlock(file, n);
  if (b != nullptr && (!NodeHeaderSound(b) || b->level != level || b->next != from)) {
    MarkDamaged(file);
    return nullptr;
  }
  return b;
}

struct Position {
  int32_t block;
  int32_t at;
};

// Finds the entry before the id's current start. False at the start of the directory, of
// the database, or on damage.
bool FindPrevious(const IdEntry* e, Position* found, uint32_t* leftMoves) {
  OpenFileRecord* file = e->file;
  const auto scopeBlock = static_cast<int32_t>(e->scopeBlock);
  int32_t block = static_cast<int32_t>(e->currentBlock);
  int32_t t = e->currentStart;
  BlockBuffer* node = GetBlock(file, block);
  if (node == nullptr || !NodeHeaderSound(node)) {
    return false;
  }
  const int16_t level = node->level;
  uint32_t steps = 0;
  int32_t s = 0;
  for (;;) {
    s = block == scopeBlock ? e->scopePosition : node->first;
    if (t > s) {
      break;
    }
    if (block == scopeBlock || node->prev == 0) {
      return false;  // the start of the directory, or of the whole database
    }
    if (++steps > file->blockLimit) {
      MarkDamaged(file);
      return false;
    }
    const int32_t from = block;
    block = node->prev;
    if ((node = LeftNode(file, block, from, level)) == nullptr) {
      return false;
    }
    t = node->used + 1;
  }
  ScanResult here;
  if (!ScanNode(node, s, t, &here)) {
    MarkDamaged(file);
    return false;
  }
  if (here.lastKind == kKindOpener || here.lastKind == kKindNone) {
    return false;  // t is the first entry of its directory
  }
  if (here.lastKind == kKindData) {
    *found = {block, here.lastStart};
    *leftMoves = steps;
    return true;
  }
  // A closer: find the opener of its directory, the last one at the depth after the closer.
  int running = here.depth;
  ScanResult chosen = here;
  int32_t to = t;
  while (chosen.bestDepth < running) {
    if (block == scopeBlock || node->prev == 0 || ++steps > file->blockLimit) {
      MarkDamaged(file);  // a closer whose opener is nowhere before it
      return false;
    }
    const int32_t right = block;
    block = node->prev;
    if ((node = LeftNode(file, block, right, level)) == nullptr) {
      return false;
    }
    chosen = ScanResult{};
    const int32_t from = block == scopeBlock ? e->scopePosition : node->first;
    if (!ScanNode(node, from, node->used + 1, &chosen)) {
      MarkDamaged(file);
      return false;
    }
    running += chosen.depth;
    to = node->used + 1;
  }
  const int32_t opener = LastOpenerAtDepth(node, chosen.bestOpener, chosen.bestDepth, to, running);
  if (opener == 0) {
    MarkDamaged(file);
    return false;
  }
  *found = {block, opener};
  *leftMoves = steps;
  return true;
}

}  // namespace

bool LocalPrev(EngineId id, uint8_t* key, void* value, int32_t* length) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr) {
    return false;
  }
  if (CurrentPositionLost(entry)) {
    StandAtScopeStart(entry);
    return false;
  }
  if (entry->currentBlock == entry->scopeBlock && entry->currentStart == entry->scopePosition) {
    return false;
  }
  Position at{};
  uint32_t leftMoves = 0;
  if (!FindPrevious(entry, &at, &leftMoves) || !WalkStillBounded(entry, leftMoves)) {
    return false;
  }
  Cursor c = MakeCursor(entry->file);
  if (!EnterBlock(&c, at.block, at.at) || !ReadEntry(&c)) {
    return false;
  }
  if (key != nullptr) {
    DeliverKey(&c, key);
  }
  if (value != nullptr && !DeliverValue(&c, value, length)) {
    return false;
  }
  entry->currentBlock = static_cast<uint32_t>(c.block);
  entry->currentStart = static_cast<int16_t>(c.start);
  entry->currentEnd = static_cast<int16_t>(c.end);
  entry->currentKind = c.kind;
  entry->quickKey[0] = 0;
  return true;
}
