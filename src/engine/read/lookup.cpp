#include "engine/read/lookup.h"

#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/tree_search.h"

namespace {

// The index of the length byte of a path's last component, or 0 for an empty path.
int LastComponentAt(const uint8_t* path) {
  int at = 1;
  int last = 0;
  while (at <= path[0] && path[at] != 0) {
    last = at;
    at += path[at] + 1;
  }
  return last;
}

}  // namespace

IdEntry* UsableIdEntry(EngineId id) {
  IdEntry* entry = BoundIdEntryOf(id);
  if (entry == nullptr || IsDamaged(entry->file)) {
    return nullptr;
  }
  return entry;
}

bool QuickLookup(IdEntry* entry, uint8_t* path) {
  const uint8_t* quick = entry->quickKey;
  if (quick[0] == 0) {
    return false;
  }
  const int i = LastComponentAt(quick);
  const int j = LastComponentAt(path);
  if (i == 0 || j != i || path[i] != path[0] - i || std::memcmp(quick + 1, path + 1, i - 1) != 0) {
    return false;  // not the same directory
  }
  if (CompareKeys(path + i, quick + i) < 0) {
    return false;  // behind the current entry: only the scope can find it
  }
  // The current entry is only a hint: compaction moves nodes without telling the ids, so a
  // current block that is no longer a leaf of this file sends the lookup to the scope
  // instead of counting as damage.
  if (entry->currentBlock == 0 || entry->currentBlock > entry->file->blockLimit) {
    return false;
  }
  const BlockBuffer* current = GetBlock(entry->file, static_cast<int32_t>(entry->currentBlock));
  if (current == nullptr || current->level != 0 || !NodeHeaderSound(current)) {
    return false;
  }
  Cursor c = MakeCursor(entry->file);
  if (!EnterBlock(&c, static_cast<int32_t>(entry->currentBlock), entry->currentStart)) {
    return false;
  }
  if (FindInLevel(&c, path + i, true) >= kEndOfNode) {
    return false;
  }
  std::memmove(path + 1, path + i, static_cast<size_t>(path[i]) + 1);
  path[0] = static_cast<uint8_t>(path[1] + 1);
  entry->currentStart = static_cast<int16_t>(c.start);
  entry->currentEnd = static_cast<int16_t>(c.end);
  entry->quickKey[0] = 0;
  return true;
}

bool StartLookup(IdEntry* entry, uint8_t* path, Cursor* cursor, bool quickAllowed) {
  *cursor = MakeCursor(entry->file);
  if (path == nullptr) {
    if (!EnterBlock(cursor, static_cast<int32_t>(entry->currentBlock), entry->currentEnd)) {
      return false;
    }
    cursor->kind = entry->currentKind;
    return true;
  }
  if (quickAllowed && QuickLookup(entry, path)) {
    return EnterBlock(cursor, static_cast<int32_t>(entry->currentBlock), entry->currentStart);
  }
  return EnterBlock(cursor, static_cast<int32_t>(entry->scopeBlock), entry->scopePosition);
}

bool EnterScopeStart(IdEntry* entry, Cursor* cursor) {
  OpenFileRecord* file = entry->file;
  *cursor = MakeCursor(file);
  const auto scope = static_cast<int32_t>(entry->scopeBlock);
  // A scope beyond the file's end was cut away by compaction too (only compaction shortens a
  // file, and scopes are taken from blocks read from it). Its directory cannot be found from
  // it any more; that is a lost pointer, not damage of the file.
  if (scope < 1 || entry->scopeBlock > file->blockLimit) {
    return false;
  }
  if (!EnterBlock(cursor, scope, entry->scopePosition)) {
    return false;
  }
  if (cursor->node->level > 0) {
    // The scope lies in an index level: the directory's first entry is found at the leaves
    // by its path, searched from the start of the scope's node.
    uint8_t context[256];
    if (!ContextPath(cursor, context, 0)) {
      return false;
    }
    if (context[0] > kKeyPathMax) {
      MarkDamaged(file);
      return false;
    }
    uint8_t path[kKeyPathBuffer];
    std::memcpy(path, context, static_cast<size_t>(context[0]) + 1);
    ComponentReader reader{};
    if (!EnterBlock(cursor, scope, 1) || SearchTree(0, cursor, path, &reader) != 1) {
      return false;
    }
  }
  cursor->start = cursor->end;
  cursor->kind = kKindNone;
  return true;
}

void StandAtScopeStart(IdEntry* entry) {
  Cursor c;
  if (EnterScopeStart(entry, &c)) {
    UpdateCurrent(entry, nullptr, &c);
  }
}

void UpdateCurrent(IdEntry* entry, const uint8_t* path, const Cursor* cursor) {
  entry->walkHops = 0;
  entry->currentBlock = static_cast<uint32_t>(cursor->block);
  entry->currentStart = static_cast<int16_t>(cursor->start);
  if (path != nullptr) {
    entry->currentEnd = static_cast<int16_t>(cursor->end);
    entry->currentKind = cursor->kind;
    if (path[0] <= kQuickKeyMax) {
      std::memcpy(entry->quickKey, path, static_cast<size_t>(path[0]) + 1);
    } else {
      entry->quickKey[0] = 0;
    }
  } else {
    entry->currentEnd = static_cast<int16_t>(cursor->start);
    entry->currentKind = kKindNone;
    entry->quickKey[0] = 0;
  }
}

bool DeliverValue(const Cursor* cursor, void* value, int32_t* length) {
  auto* out = static_cast<uint8_t*>(value);
  const uint8_t* stored = cursor->node->Data() + cursor->valuePosition - 1;
  if (length != nullptr) {
    if (cursor->valueLength == 0) {
      out[0] = cursor->kind;
    } else {
      std::memcpy(out, stored, static_cast<size_t>(cursor->valueLength));
    }
    *length = cursor->valueLength;
    return true;
  }
  if (cursor->isLong) {
    return false;  // a two-byte length does not fit a counted string
  }
  if (cursor->valueLength == 0) {
    out[0] = 0;
    out[1] = cursor->kind;
  } else {
    out[0] = static_cast<uint8_t>(cursor->valueLength);
    std::memcpy(out + 1, stored, static_cast<size_t>(cursor->valueLength));
  }
  return true;
}

void DeliverKey(const Cursor* cursor, uint8_t* key) {
  key[0] = static_cast<uint8_t>(cursor->key[0] + 1);
  std::memcpy(key + 1, cursor->key, static_cast<size_t>(cursor->key[0]) + 1);
}
