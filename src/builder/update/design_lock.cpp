#include "builder/update/design_lock.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "builder/driver/build_observer.h"
#include "builder/update/directory_walk.h"
#include "builder/update/key_paths.h"

namespace {

constexpr int32_t kAccessFixedPart = 36;
constexpr int32_t kAccessTextLengthByte = 35;

// A key path of one-byte components. Paths here are short, so the appends cannot fail.
void BytePath(uint8_t* path, const uint8_t* bytes, int count) {
  ClearKeyPath(path);
  for (int i = 0; i < count; ++i) {
    (void)AppendByteComponent(path, bytes[i]);  // short byte paths: always fit
  }
}

// The lock's changes, each told to the build's observer. A plan makes none: it tells what
// the lock would delete (what exists) and store, on a file that may be open read-only; the
// walk and the values are the same, since no change of the lock is read by a later step.
struct LockEdits {
  EngineId db;
  bool plan;
  // Set when a key of the file cannot be part of a path (no bytes, or a path too long): the
  // records under it are left alone, and the lock fails, since the file is not as a sound
  // database holds its keys.
  mutable bool keyUnusable = false;

  void Delete(const uint8_t* path) const {
    if (plan) {
      uint8_t value[1010];
      int32_t length = 0;
      if (LocalGet(db, path, value, &length)) {
        ObserveRecord(path, RecordChange::kRemoved);
      }
    } else if (LocalDelete(db, path)) {
      ObserveRecord(path, RecordChange::kRemoved);
    }
  }

  void Put(const uint8_t* path, const uint8_t* value) const {
    if (!plan) {
      LocalPut(db, path, value, nullptr);
    }
    ObserveRecord(path, RecordChange::kWritten);
  }
};

void DeletePath(const LockEdits& edits, std::initializer_list<uint8_t> bytes) {
  KeyPath path;
  BytePath(path, std::data(bytes), static_cast<int>(bytes.size()));
  edits.Delete(path);
}

// Calls `work` for every key K of the directory [bytes...]; a missing directory has none.
template <typename Work>
void ForEachKey(EngineId db, EngineId pointer, std::initializer_list<uint8_t> bytes, Work work) {
  KeyPath directory;
  BytePath(directory, std::data(bytes), static_cast<int>(bytes.size()));
  (void)WalkDirectoryKeys(db, directory, pointer, work);
}

// A path [prefix..., K, suffix...]; false (and the edits told) when K cannot be a component
// of it. A path built on regardless would lack K and name another record.
bool KeyedPath(const LockEdits& edits, uint8_t* path, std::initializer_list<uint8_t> prefix,
               const DirectoryKey& key, std::initializer_list<uint8_t> suffix) {
  ClearKeyPath(path);
  bool built = true;
  for (uint8_t b : prefix) {
    built = built && AppendByteComponent(path, b);
  }
  built = built && AppendKeyPath(path, key.path);
  for (uint8_t b : suffix) {
    built = built && AppendByteComponent(path, b);
  }
  if (!built) {
    edits.keyUnusable = true;
  }
  return built;
}

void LockLayouts(const LockEdits& edits, EngineId pointer) {
  const EngineId db = edits.db;
  DeletePath(edits, {3, 0});
  ForEachKey(db, pointer, {3, 5}, [db, &edits](const DirectoryKey& k) {
    KeyPath path;
    uint8_t kind[256] = {};
    if (!KeyedPath(edits, path, {3, 5}, k, {2})) {
      return;
    }
    if (LocalGet(db, path, kind, nullptr) && !(kind[0] >= 1 && kind[1] == 3) &&
        KeyedPath(edits, path, {3, 5}, k, {5})) {
      edits.Delete(path);
    }
    if (KeyedPath(edits, path, {3, 5}, k, {25})) {
      edits.Delete(path);
    }
  });
  DeletePath(edits, {4, 0});
  ForEachKey(db, pointer, {4, 5}, [&edits](const DirectoryKey& k) {
    KeyPath path;
    if (KeyedPath(edits, path, {4, 5}, k, {3, 0})) {
      edits.Delete(path);
    }
    if (KeyedPath(edits, path, {4, 5}, k, {10, 0})) {
      edits.Delete(path);
    }
  });
  DeletePath(edits, {17, 0});
  DeletePath(edits, {23, 5, 0});
  DeletePath(edits, {23, 14, 0});
  DeletePath(edits, {33, 0});
  DeletePath(edits, {251, 0});
}

void SetLockedFlag(const LockEdits& edits) {
  const EngineId db = edits.db;
  KeyPath path;
  const uint8_t flags[] = {2, 24};
  BytePath(path, flags, 2);
  uint8_t value[256] = {};
  // The third data byte must exist to carry the bit; a shorter value is left alone.
  if (LocalGet(db, path, value, nullptr) && value[0] >= 3) {
    value[3] = static_cast<uint8_t>(value[3] | 0x40);
    edits.Put(path, value);
  }
}

void ChangeAccessRecord(uint8_t* record) {
  if (record[0] >= 1) {
    record[1] = static_cast<uint8_t>(record[1] + 1);
  }
  if (record[0] >= 3) {
    record[3] = static_cast<uint8_t>(record[3] & 0x67);
  }
}

}  // namespace

void AddAccessRecord(uint32_t* check, const uint8_t* record) {
  const int32_t length = record[0];
  if (length != kAccessFixedPart + record[1 + kAccessTextLengthByte]) {
    *check += 1;
  }
  // Big-endian words from the length byte on; the buffer is zero past the value.
  for (int32_t word = 0; word < (length + 4) / 4; ++word) {
    const uint8_t* at = record + 4 * word;
    *check ^= static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
              static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
  }
}

namespace {

OSErr LockDesign(const LockEdits& edits) {
  const EngineId db = edits.db;
  EngineId pointer = 0;
  LocalGetNewId(&pointer);
  if (pointer == 0) {
    return kErrNoMemory;  // no id for the walks: the design would stay unlocked
  }
  LockLayouts(edits, pointer);
  SetLockedFlag(edits);

  uint32_t check = kAccessCheckSeed;
  ForEachKey(db, pointer, {23, 5, 5}, [db, &edits, &check](const DirectoryKey& k) {
    // A counted value holds at most 255 data bytes, so the record is read into a buffer
    // that fits any of them (256 bytes and the last word's padding) rather than 68 bytes:
    // records longer than 67 data bytes are changed and summed like the others.
    uint8_t record[260] = {};
    KeyPath path;
    if (!KeyedPath(edits, path, {23, 5, 5}, k, {1}) || !LocalGet(db, path, record, nullptr)) {
      return;
    }
    std::memset(record + 1 + record[0], 0, sizeof record - 1 - record[0]);
    ChangeAccessRecord(record);
    edits.Put(path, record);
    // Summed after the change, so that the check matches what is stored.
    AddAccessRecord(&check, record);
  });
  KeyPath path;
  const uint8_t checkPath[] = {23, 5, 2};
  BytePath(path, checkPath, 3);
  uint8_t value[6] = {5, 0};
  value[2] = static_cast<uint8_t>(check >> 24);
  value[3] = static_cast<uint8_t>(check >> 16);
  value[4] = static_cast<uint8_t>(check >> 8);
  value[5] = static_cast<uint8_t>(check);
  edits.Put(path, value);
  LocalFreeId(pointer);
  return edits.keyUnusable ? kErrDamaged : kNoErr;
}

}  // namespace

OSErr ApplyDesignLock(EngineId db) {
  return LockDesign(LockEdits{db, false});
}

OSErr PlanDesignLock(EngineId db) {
  return LockDesign(LockEdits{db, true});
}
