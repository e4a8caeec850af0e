// LocalPut and LocalPutPtr: storing values and making directories through engine ids
// (LocalDelete is with the other deletions, delete.cpp).
//
// A value of the stored length is replaced in place. Otherwise the old entry (a value of
// another length, or a directory with all its contents) is deleted and the new one inserted
// where it stood; missing directories on the path are created on the way, each as an opener
// followed by its closer, with the next component inside.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/last_leaf.h"
#include "engine/read/lookup.h"
#include "engine/read/tree_search.h"
#include "engine/write/delete.h"
#include "engine/write/insert.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

namespace {

// The component before the reader's current one, or false when there is none.
bool PreviousComponent(const uint8_t* path, const ComponentReader* reader, uint8_t* out) {
  int at = 1;
  int previous = 0;
  int current = 0;
  while (at <= path[0] && path[at] != 0 && at < reader->consumed) {
    previous = current;
    current = at;
    at += path[at] + 1;
  }
  if (previous == 0) {
    return false;
  }
  std::memcpy(out, path + previous, static_cast<size_t>(path[previous]) + 1);
  return true;
}

// After a search that did not match: whether it stopped because a directory of the path is
// a data entry. The search then stands on that entry, whose key is the component before the
// one it could not take; a data entry of the same key met inside the directory looks the
// same, so in that case the directories of the path are looked up one by one.
bool RunsThroughData(IdEntry* entry, const uint8_t* keyPath, const uint8_t* path,
                     const Cursor& cursor, const ComponentReader& reader) {
  uint8_t previous[64];
  if (cursor.kind != kKindData || !PreviousComponent(path, &reader, previous) ||
      CompareKeys(previous, cursor.key) != 0) {
    return false;
  }
  ComponentReader r{};
  r.consumed = 1;
  uint8_t prefix[kKeyPathBuffer];
  prefix[0] = 0;
  while (NextComponent(keyPath, &r) && r.more) {
    AppendComponent(prefix, r.component);
    uint8_t search[kKeyPathBuffer];
    std::memcpy(search, prefix, static_cast<size_t>(prefix[0]) + 1);
    Cursor c;
    ComponentReader inner{};
    if (!StartLookup(entry, search, &c, false)) {
      return true;
    }
    if (SearchTree(0, &c, search, &inner) != 1) {
      return false;
    }
    if (c.kind == kKindData) {
      return true;
    }
  }
  return false;
}

// Whether the entry that replaces the one the cursor stands on can be stored at all: one that
// cannot fit into a node with the directories it lies in would be refused only after the old
// entry was deleted, and the old value would be lost. False also on damage (marked).
bool ReplacementFits(OpenFileRecord* file, const Cursor& found, const ComponentReader& reader,
                     const EntryValue& value, bool raw) {
  Cursor probe = found;
  probe.node = WritableNode(file, found.block);
  bool fits = false;
  if (probe.node == nullptr || !EntryFitsAt(&probe, &reader, value, raw, &fits)) {
    MarkDamaged(file);
    return false;
  }
  return fits;
}

// The insertion of the reader's component and every following one at the cursor.
bool InsertComponents(Cursor* cursor, uint8_t* path, ComponentReader* reader,
                      const EntryValue& value, bool raw) {
  cursor->isLong = raw ? 1 : 0;
  cursor->end = cursor->start;
  do {
    if (!BuildEntry(cursor, reader, value)) {
      return false;
    }
  } while (NextComponent(path, reader));
  return true;
}

bool Put(EngineId id, const uint8_t* keyPath, const void* value, const int32_t* lengthIn) {
  IdEntry* entry = ChangeableIdEntry(id);
  // A directory key of 63 bytes is refused before anything is searched or changed, like the
  // other key limits: its opener could not be told from a long value's mark.
  if (entry == nullptr || !ValidKeyPath(keyPath) || !DirectoriesFitOpeners(keyPath)) {
    return false;
  }
  OpenFileRecord* file = entry->file;
  static const uint8_t kEmpty[2] = {0, 0};
  const uint8_t* bytes = value != nullptr ? static_cast<const uint8_t*>(value) : kEmpty;
  const bool raw = lengthIn != nullptr;
  const int32_t n = raw ? *lengthIn : bytes[0];
  if (n < 0 || n > kBlockDataSize || (raw && value == nullptr && n > 0)) {
    return false;
  }
  if (!EnoughBlocksForInsert(file)) {
    return false;
  }
  entry = ChangeableIdEntry(id);  // the allocation retry may have run
  if (entry == nullptr) {
    return false;
  }
  uint8_t path[kKeyPathBuffer];
  std::memcpy(path, keyPath, static_cast<size_t>(keyPath[0]) + 1);
  Cursor c;
  ComponentReader reader{};
  int found = 0;
  if (!SearchForPut(entry, path, &c, &reader, &found)) {
    return false;
  }
  if (IsDamaged(file)) {
    return false;
  }
  const EntryValue entryValue{bytes, n};
  if (found == 1 && c.kind == kKindData && reader.more == 0 && c.valueLength == n) {
    BlockBuffer* node = WritableNode(file, c.block);
    if (node == nullptr || c.valuePosition + n - 1 > node->used) {
      MarkDamaged(file);
      return false;
    }
    std::memcpy(node->Data() + c.valuePosition - 1, raw ? bytes : bytes + 1,
                static_cast<size_t>(n));
    MarkDirty(node);
    UpdateCurrent(entry, keyPath, &c);
    RememberPutLeaf(&c);
    MarkActivity();
    return true;
  }
  if (found == 1 && !ReplacementFits(file, c, reader, entryValue, raw)) {
    return false;  // refused before the old entry goes, so the old value stays
  }
  if (found == 1) {
    std::memcpy(path, keyPath, static_cast<size_t>(keyPath[0]) + 1);
    if (!StartLookup(entry, path, &c, false)) {
      return false;
    }
    reader = ComponentReader{};
    if (SearchTree(kSearchHighestMatch, &c, path, &reader) != 1) {
      if (!IsDamaged(file)) {
        ReportFailure(file, kHookKeyLost5);
      }
      return false;
    }
    if (!DeleteFound(&c, path)) {
      return false;
    }
  } else if (RunsThroughData(entry, keyPath, path, c, reader)) {
    // A path whose directory is a data entry is refused rather than stored as a
    // directory beside that entry under the same key, which lookups could never reach.
    return false;
  }
  if (IsDamaged(file) || !InsertComponents(&c, path, &reader, entryValue, raw)) {
    return false;
  }
  entry = IdEntryOf(id);
  UpdateCurrent(entry, keyPath, &c);
  RememberPutLeaf(&c);
  MarkActivity();
  return true;
}

}  // namespace

void LocalPut(EngineId id, const uint8_t* keyPath, const void* value, const int32_t* lengthIn) {
  Put(id, keyPath, value, lengthIn);
}

void LocalPutPtr(EngineId id, const uint8_t* keyPath, EngineId pointerId) {
  if (keyPath == nullptr || keyPath[0] >= kKeyPathMax) {
    return;
  }
  // An owner in the pointer's place is refused before the directory is touched, as
  // LocalSetPtr would refuse it after; the call then changes nothing.
  const IdEntry* pointer = IdEntryOf(pointerId);
  if (pointer != nullptr && pointer->state == kIdOwner) {
    return;
  }
  // The path with an empty component at its end names an opener: the last component is
  // created as a directory, and an existing entry there (directory or value) is replaced.
  uint8_t path[kKeyPathBuffer + 1];
  std::memcpy(path, keyPath, static_cast<size_t>(keyPath[0]) + 1);
  path[path[0] + 1] = 0;
  path[0] = static_cast<uint8_t>(path[0] + 1);
  if (Put(id, path, nullptr, nullptr)) {
    LocalSetPtr(id, pointerId);
  }
}
