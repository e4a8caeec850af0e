// Keeping the positions held in id entries valid while bytes move between and within nodes.
// Compaction renumbers nodes without moving their bytes and adjusts no position; it only
// marks the current entries it cut away as lost, so that no later step reads a block
// number that has left the file (or names another node once the file has grown again).
#include <cstring>

#include "engine/id_table.h"
#include "engine/read/tree_search.h"
#include "engine/write/id_tracking.h"

namespace {

// Every id bound to the file, bounded by the table size so that a damaged chain cannot
// loop.
template <typename Visit>
void ForEachIdOf(OpenFileRecord* file, Visit visit) {
  EngineId id = file->firstId;
  for (int guard = 0; id != 0 && guard <= IdHighWaterMark(); ++guard) {
    IdEntry* entry = IdEntryOf(id);
    if (entry == nullptr) {
      return;
    }
    visit(entry);
    id = entry->nextId;
  }
}

// A position inside a removed range a .. b-1 collapses to a; one after it drops by b - a.
int16_t AfterRemoval(int32_t position, int32_t a, int32_t b) {
  return static_cast<int16_t>(position < b ? a : position - (b - a));
}

}  // namespace

void MoveTracking(OpenFileRecord* file, int32_t from, int32_t a, int32_t to, int32_t b) {
  const uint32_t fromBlock = static_cast<uint32_t>(from);
  ForEachIdOf(file, [&](IdEntry* e) {
    if (e->scopeBlock == fromBlock && e->scopePosition > a) {
      e->scopeBlock = static_cast<uint32_t>(to);
      e->scopePosition = static_cast<int16_t>(e->scopePosition - a + b);
    }
    if (e->currentBlock == fromBlock && e->currentEnd > a) {
      e->currentBlock = static_cast<uint32_t>(to);
      e->currentStart = static_cast<int16_t>(e->currentStart + b - a);
      e->currentEnd = static_cast<int16_t>(e->currentEnd + b - a);
      e->quickKey[0] = 0;
    }
  });
}

void RemoveTracking(OpenFileRecord* file, int32_t block, int32_t a, int32_t b) {
  const uint32_t inBlock = static_cast<uint32_t>(block);
  ForEachIdOf(file, [&](IdEntry* e) {
    if (e->scopeBlock == inBlock && e->scopePosition > a) {
      e->scopePosition = AfterRemoval(e->scopePosition, a, b);
    }
    if (e->currentBlock != inBlock) {
      return;
    }
    if (e->currentStart > a) {
      e->currentStart = AfterRemoval(e->currentStart, a, b);
      e->quickKey[0] = 0;
    } else if (e->currentStart == a && e->currentEnd > a) {
      // The current entry itself was removed: its key can no longer be continued from.
      e->quickKey[0] = 0;
    }
    if (e->currentEnd > a) {
      e->currentEnd = AfterRemoval(e->currentEnd, a, b);
      if (e->currentEnd == e->currentStart) {
        e->currentKind = kKindNone;
      }
    }
  });
}

void RescopePointers(OpenFileRecord* file, int32_t l) {
  if (l == 0) {
    return;
  }
  ForEachIdOf(file, [&](IdEntry* e) {
    if (e->scopeBlock != static_cast<uint32_t>(l) || e->state != kIdPointer) {
      return;
    }
    Cursor cursor = MakeCursor(file);
    if (!EnterBlock(&cursor, l, e->scopePosition) || !LevelEndsInNode(&cursor)) {
      return;
    }
    // The directory now runs on into the next node: its opener has reached the level above
    // through that node's separator, and the scope goes to the highest such level. The search
    // must end on an opener: a node that begins with the opener of K is entered under K and
    // 00, a data entry with the very path of a directory K/00, and a scope after that entry
    // would stand outside the directory (a relative search from it finds nothing inside).
    uint8_t path[256];
    if (!ContextPath(&cursor, path, 0) || path[0] >= kKeyPathBuffer) {
      return;
    }
    uint8_t search[kKeyPathBuffer];
    for (int i = 0; i <= path[0]; ++i) {
      search[i] = path[i];
    }
    Cursor top = MakeCursor(file);
    ComponentReader reader{};
    if (!EnterBlock(&top, 1, 1) || SearchTree(kSearchHighestOpener, &top, search, &reader) != 1) {
      return;
    }
    e->scopeBlock = static_cast<uint32_t>(top.block);
    e->scopePosition = static_cast<int16_t>(top.end);
  });
}

void LosePositionsFrom(OpenFileRecord* file, int32_t firstCut) {
  const auto first = static_cast<uint32_t>(firstCut);
  ForEachIdOf(file, [&](IdEntry* e) {
    if (e->currentBlock >= first) {
      e->currentBlock = kLostBlock;
      e->quickKey[0] = 0;
    }
  });
}

void ForgetQuickKeys(OpenFileRecord* file) {
  ForEachIdOf(file, [](IdEntry* e) { e->quickKey[0] = 0; });
}

void TrackOntoDirectoryEnd(OpenFileRecord* file, int32_t c, const Cursor* t) {
  // A leaf lies wholly inside the directory exactly when its context prefix opens the same
  // directories as t's, up to and including the directory's opener: the prefix of every
  // node starts at position 1 and encodes the directories open at its start the same way.
  // Only the blocks ids stand in are read, at most one per id, whatever the directory's size.
  BlockBuffer* tn = GetBlock(file, t->block);
  if (tn == nullptr || t->start < 1 || t->end <= t->start || t->end > tn->first) {
    return;
  }
  const int16_t level = tn->level;
  const auto length = static_cast<size_t>(t->end - 1);
  uint8_t prefix[kBlockDataSize];
  std::memcpy(prefix, tn->Data(), length);
  const auto cBlock = static_cast<uint32_t>(c);
  const auto tBlock = static_cast<uint32_t>(t->block);
  ForEachIdOf(file, [&](IdEntry* e) {
    if (e->currentBlock == kLostBlock || e->currentBlock == cBlock || e->currentBlock == tBlock) {
      return;
    }
    const BlockBuffer* node = GetBlock(file, static_cast<int32_t>(e->currentBlock));
    if (node == nullptr || node->level != level || node->first < t->end ||
        std::memcmp(node->Data(), prefix, length) != 0) {
      return;
    }
    e->currentBlock = tBlock;
    e->currentStart = static_cast<int16_t>(t->start);
    e->currentEnd = static_cast<int16_t>(t->end);
    e->currentKind = kKindOpener;
    e->quickKey[0] = 0;
  });
}
