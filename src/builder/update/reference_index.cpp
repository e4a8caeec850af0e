#include "builder/update/reference_index.h"

#include <cstring>

#include "builder/driver/build_log.h"
#include "builder/update/big_value_io.h"
#include "builder/update/directory_walk.h"
#include "builder/update/key_paths.h"
#include "builder/update/reference_paths.h"
#include "resources/resource.h"

namespace {

constexpr int32_t kDescriptorFixedLength = 17;

void PutBigEndian32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
}

// The descriptor's key for a value: the tag of a four-byte component, else the component's
// first byte as a big-endian 32-bit number.
void EntryKey(const DirectoryKey& key, uint8_t out[4]) {
  const uint8_t* component = key.path + 1;
  if (component[0] == 4) {
    std::memcpy(out, component + 1, 4);
  } else {
    PutBigEndian32(out, component[1]);
  }
}

bool IsDescriptorKey(const DirectoryKey& key) {
  return key.path[0] == 2 && key.path[1] == 1 && key.path[2] == 1;
}

// The index directory [32, 1, C] for the check sum bytes C.
void IndexDirectory(const uint8_t sum[4], uint8_t* path) {
  ClearKeyPath(path);
  (void)AppendByteComponent(path, 32);  // a fresh path: short components always fit
  (void)AppendByteComponent(path, 1);   // a fresh path: short components always fit
  const uint8_t component[5] = {4, sum[0], sum[1], sum[2], sum[3]};
  (void)AppendCountedComponent(path, component);  // two bytes and a four-byte component: fits
}

struct Descriptor {
  uint8_t bytes[256];
  int32_t entries = 0;
  uint32_t sum = 0;
  bool tooMany = false;
};

// Adds one value to the descriptor being built. Past 29 entries the descriptor cannot hold
// the reference; the caller then leaves what is stored alone.
void AddValue(Descriptor* d, const DirectoryKey& key, const uint8_t* value, int32_t length) {
  if (d->entries == kMaxDescriptorEntries) {
    d->tooMany = true;
    return;
  }
  uint8_t* entry = d->bytes + 18 + 8 * d->entries;
  EntryKey(key, entry);
  PutBigEndian32(entry + 4, static_cast<uint32_t>(length));
  ++d->entries;
  uint32_t sum = static_cast<uint32_t>(length);
  for (int32_t i = 0; i < length; ++i) {
    sum += value[i];
  }
  d->sum += sum;
}

// The values the check sum and the entries cover: every value after [1], in key order. The
// keys are read in batches first, as reading a value moves the pointer's current entry.
void SumReferenceValues(EngineId ref, const uint8_t* referencePath, EngineId db,
                        BigValueRequest* request, const uint8_t* fileName, Descriptor* d) {
  bool afterDescriptor = false;
  // A missing directory gives no keys; a descriptor that cannot hold the values ends the walk.
  (void)WalkDirectoryKeys(db, referencePath, ref, [&](const DirectoryKey& key) {
    if (!afterDescriptor) {
      afterDescriptor = IsDescriptorKey(key);
      return true;
    }
    if (!ReadReferenceValue(request, ref, key.path)) {
      LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_5);
      return !d->tooMany;
    }
    const uint8_t* value = LockReferenceValue(request);
    AddValue(d, key, value, value != nullptr ? request->length : 0);
    UnlockReferenceValue(request);
    return !d->tooMany;
  });
}

void MoveIndexEntry(EngineId db, EngineId idx, const uint8_t* fileName, const uint8_t* reference,
                    const uint8_t oldSum[4], const uint8_t newSum[4]) {
  KeyPath oldDirectory;
  IndexDirectory(oldSum, oldDirectory);
  if (!LocalGetPtr(db, oldDirectory, idx)) {
    LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_7);
  } else {
    if (!LocalDelete(idx, reference)) {
      LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_6);
    }
    // The pointer is set anew so that its position says nothing about the entry just gone.
    uint8_t value[1010];
    int32_t length = 0;
    const bool empty =
        !LocalGetPtr(db, oldDirectory, idx) ||
        (!LocalNext(idx, nullptr, value, &length) && !LocalPrev(idx, nullptr, value, &length));
    if (empty && !LocalDelete(db, oldDirectory)) {
      LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_6);
    }
  }
  KeyPath newEntry;
  IndexDirectory(newSum, newEntry);
  // The caller has built [32, 5, R] from the same R, and [32, 1, C, R] is only 5 bytes
  // longer (73 at most), so this append cannot fail; were it to, the reference would be
  // left out of the index without a word, so the log says that the library is damaged, as
  // for a missing index directory (reference damage is logged and does not stop the build).
  if (!AppendKeyPath(newEntry, reference)) {
    LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_7);
    return;
  }
  LocalPut(db, newEntry, nullptr, nullptr);
}

void ReindexWith(EngineId db, EngineId idx, EngineId ref, BigValueRequest* request,
                 const uint8_t* fileName, const uint8_t* reference) {
  KeyPath referencePath;
  if (!ReferenceDirectory(referencePath, reference) || !LocalGetPtr(db, referencePath, ref)) {
    LogFileProblem(fileName, IDS_LOG_ITEMS_MISSING);
    return;
  }
  KeyPath descriptorKey;
  ClearKeyPath(descriptorKey);
  (void)AppendByteComponent(descriptorKey, 1);  // a fresh path: short components always fit
  uint8_t stored[256] = {};
  if (!LocalGet(ref, descriptorKey, stored, nullptr)) {
    LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_6);
    return;
  }
  // Bytes past the stored length read as zero, whatever the buffer held.
  std::memset(stored + 1 + stored[0], 0, sizeof stored - 1 - stored[0]);

  Descriptor d;
  std::memset(d.bytes, 0, sizeof d.bytes);
  SumReferenceValues(ref, referencePath, db, request, fileName, &d);
  if (d.tooMany) {
    // A reference with more than 29 values has no descriptor that can describe it (the
    // length byte caps it), and one cut to 29 entries would carry a check sum that the
    // values do not give. Its stored descriptor and index entry are left as they are, and
    // the log says the library may be damaged.
    LogFileProblem(fileName, IDS_LOG_LIBRARY_DAMAGED_6);
    return;
  }
  uint8_t newSum[4];
  PutBigEndian32(newSum, d.sum);
  if (GetBigEndian32(stored + 2) != d.sum) {
    MoveIndexEntry(db, idx, fileName, reference, stored + 2, newSum);
  }
  d.bytes[0] = static_cast<uint8_t>(kDescriptorFixedLength + 8 * d.entries);
  d.bytes[1] = stored[1];
  std::memcpy(d.bytes + 2, newSum, 4);
  std::memcpy(d.bytes + 6, stored + 6, 10);
  d.bytes[16] = static_cast<uint8_t>(d.entries >> 8);
  d.bytes[17] = static_cast<uint8_t>(d.entries);
  // The engine may have moved the pointer's scope while the index changed; it is set again.
  if (LocalGetPtr(db, referencePath, ref)) {
    LocalPut(ref, descriptorKey, d.bytes, nullptr);
  }
}

}  // namespace

void ReindexFileReference(EngineId db, const uint8_t* fileName, const uint8_t* reference) {
  EngineId idx = 0;
  EngineId ref = 0;
  LocalGetNewId(&idx);
  LocalGetNewId(&ref);
  BigValueRequest request;
  SetUpReferenceRequest(&request);
  if (idx != 0 && ref != 0) {
    ReindexWith(db, idx, ref, &request, fileName, reference);
  }
  BigBufferFree(&request);
  if (ref != 0) {
    LocalFreeId(ref);
  }
  if (idx != 0) {
    LocalFreeId(idx);
  }
}
