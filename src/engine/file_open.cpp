// Opening, creating and closing databases, and the open-and-check routine behind them.
#include <cstring>

#include "engine/cache/block_cache.h"
#include "engine/database_header.h"
#include "engine/engine_failure.h"
#include "engine/engine_memory.h"
#include "engine/id_table.h"
#include "engine/open_and_check.h"
#include "engine/read/node_format.h"

namespace {

constexpr uint32_t kSmallestDatabase = 4096;
constexpr uint32_t kSmallestOldDatabase = 1024;
constexpr int16_t kCreateType = 4;

// Fills in what a fresh open needs but leaves the handle alone. It can set kFileAsync but never
// clears it, so both callers reset the flags beforehand.
void SetUpRecord(FileSpec* spec, OpenFileRecord* file, uint8_t outByte) {
  file->spec = spec;
  file->openSerial = NextOpenSerial();
  file->firstId = 0;
  if (outByte != 0) {
    file->flags |= kFileAsync;
  }
  file->damaged = 0;
  file->blockLimit = file->grownLimit = 0;
}

// Zero is kept apart from other unaccepted digits because OpenAndCheck tries the old layout only
// after kErrNotDatabase; a digit such as '4' gives kErrBadVersion and ends the check at once.
OSErr DigitResult(uint8_t digit) {
  if (digit == 0) {
    return kErrNotDatabase;
  }
  if (digit == '2' || digit == '3') {
    return kNoErr;
  }
  return kErrBadVersion;
}

// After any failed open or create nothing of the file may ever be written.
void AbandonRecord(IdEntry* entry, OpenFileRecord* file) {
  if (file->handle != kInvalidHandle) {
    (void)OSClose(file->handle);  // a failed open or create: nothing was written
    file->handle = kInvalidHandle;
  }
  // A failed create can leave its new root and leaf dirty in the cache; dropping them keeps a
  // later flush from writing them through this record.
  DropFileBlocks(file);
  file->flags |= kFileReadOnly;
  if (entry != nullptr) {
    entry->file = nullptr;
  }
}

void PutData(BlockBuffer* b, const uint8_t* bytes, int16_t count) {
  std::memcpy(b->Data(), bytes, static_cast<size_t>(count));
  b->used = count;
}

}  // namespace

// Tries the current layout first, then the old one when not writing. An error found after the open
// leaves the handle open in the record, so the caller has to close it, as LocalOpen does through
// AbandonRecord.
OSErr OpenAndCheck(FileSpec* spec, OpenFileRecord* file, bool oldLayout, uint8_t mode) {
  uint8_t outByte = 0;
  file->handle = kInvalidHandle;
  const OSErr openErr = mode == kVersionCheckMode
                            ? OSSpecialOpen(spec, &file->handle)
                            : OSAsyncOpen(spec, &file->handle, mode, &outByte);
  // Clears the low five flag bits left from earlier use of the record. This has to come before the
  // mode, layout and async flags are set below.
  file->flags = static_cast<uint8_t>(file->flags & ~0x1F);
  if (mode != kOpenReadWrite) {
    file->flags |= kFileReadOnly;
  }
  if (oldLayout) {
    file->flags |= kFileOldLayout;
  }
  SetUpRecord(spec, file, outByte);
  if (openErr != kNoErr) {
    file->handle = kInvalidHandle;
    return openErr;
  }
  uint32_t length = 0;
  if (OSGetEOF(file->handle, &length) != kNoErr) {
    // An unreadable length counts as 0, which fails both size tests and ends in kErrNotDatabase.
    length = 0;
  }
  SetBlockLimitFromLength(file, length);
  const bool writable = mode == kOpenReadWrite;
  if (length >= kSmallestDatabase) {
    if (writable) {
      // Sets the length the file already has, so its size stays the same; a file that refuses this
      // is not opened for writing.
      const OSErr err = OSSetEOF(file->handle, length);
      if (err != kNoErr) {
        return err;
      }
    }
    const OSErr err = DigitResult(CheckDatabaseHeader(file));
    if (err != kErrNotDatabase) {
      file->damaged = 0;
      return err;
    }
  }
  // Not a database in the current layout: perhaps one of the old layout, which is only ever
  // read.
  if (writable) {
    return kErrNotDatabase;
  }
  // Blocks cached by the first attempt were read under the other layout, so they go before the
  // flag changes and the block limit is worked out again.
  DropFileBlocks(file);
  file->flags |= kFileOldLayout;
  SetBlockLimitFromLength(file, length);
  file->damaged = 0;
  // The header check needs blocks 1 and 2, and two old blocks of 512 bytes make 1024.
  if (length < kSmallestOldDatabase) {
    return kErrNotDatabase;
  }
  const uint8_t digit = CheckDatabaseHeader(file);
  file->damaged = 0;
  if (digit == 0) {
    return kErrNotDatabase;
  }
  // Digit '3' passes in the current layout but is a bad version here.
  return digit == '2' ? kNoErr : kErrBadVersion;
}

OSErr LocalOpen(EngineId id, FileSpec* spec, OpenFileRecord* file, uint8_t mode) {
  IdEntry* entry = IdEntryOf(id);
  if (entry == nullptr || file == nullptr) {
    return kErrOpFailed;  // an id that was never handed out cannot own a file
  }
  // Reusing a bound id closes its previous file first; if that id was the owner, the other ids on
  // the file become unbound too.
  if (entry->state != kIdUnbound) {
    LocalClose(id);
  }
  const OSErr err = OpenAndCheck(spec, file, false, mode);
  if (err != kNoErr) {
    AbandonRecord(entry, file);
    return err;
  }
  BindOwner(id, file);
  return kNoErr;
}

// Builds a two-block tree in the cache, root 1 above leaf 2, and writes only the header directly.
// The nodes stay dirty until a later flush. The id is bound last, so a failure leaves it without a
// file.
OSErr LocalCreate(EngineId id, FileSpec* spec, OpenFileRecord* file) {
  IdEntry* entry = IdEntryOf(id);
  if (entry == nullptr || file == nullptr) {
    return kErrOpFailed;
  }
  if (entry->state != kIdUnbound) {
    LocalClose(id);
  }
  file->flags = static_cast<uint8_t>(
      file->flags & ~(kFileDirty | kFileReadOnly | kFileMergeShort | kFileOldLayout));
  file->handle = kInvalidHandle;
  file->firstId = 0;
  file->damaged = 0;
  file->blockLimit = file->grownLimit = 0;
  auto cleanup = [&](OSErr code) {
    // The handle is closed and the cached blocks are dropped before the file is deleted.
    AbandonRecord(entry, file);
    (void)OSDelete(spec);  // the create's failure is the answer
    return code;
  };
  OSErr err = OSCreate(spec, kCreateType);
  if (err != kNoErr) {
    return cleanup(err);
  }
  uint8_t outByte = 0;
  err = OSAsyncOpen(spec, &file->handle, kOpenReadWrite, &outByte);
  SetUpRecord(spec, file, outByte);
  if (err != kNoErr) {
    file->handle = kInvalidHandle;
    return cleanup(err);
  }
  BlockBuffer* root = NewBlock(file, 1);
  if (root == nullptr) {
    return cleanup(kErrExtendFailed);
  }
  static constexpr uint8_t kRootData[] = {0x00, 0x04, 0x00, 0x00, 0x00, 0x02, kCloser};
  root->level = 1;
  root->prev = 0;
  root->next = 2;
  root->first = 1;
  PutData(root, kRootData, sizeof kRootData);
  MarkDirty(root);
  BlockBuffer* leaf = NewBlock(file, 2);
  if (leaf == nullptr) {
    return cleanup(kErrExtendFailed);
  }
  static constexpr uint8_t kLeafData[] = {0x00, 0x0E, 0x00, 'V', 'O', 'R', 'M', '3',    '0',
                                          '1',  '6',  'A',  'U', 'G', '9', '5', kCloser};
  leaf->level = 0;
  leaf->prev = leaf->next = 0;
  leaf->first = 1;
  PutData(leaf, kLeafData, sizeof kLeafData);
  MarkDirty(leaf);
  auto* header = static_cast<uint8_t*>(EngineAlloc(kHeaderSize));
  if (header == nullptr) {
    return cleanup(kErrNoMemory);
  }
  BuildDatabaseHeader(header);
  err = OSWrite(file->handle, header, kHeaderSize, 0);
  // Freed before the result is tested, so the failure path does not leak the buffer.
  EngineFree(header);
  if (err != kNoErr) {
    return cleanup(err);
  }
  BindOwner(id, file);
  return kNoErr;
}

// Closing an owner closes the file and unbinds every id on its chain; closing a pointer only takes
// that id off. The id itself stays handed out, and LocalFreeId returns it to the free list.
void LocalClose(EngineId id) {
  IdEntry* entry = IdEntryOf(id);
  if (entry == nullptr) {
    return;
  }
  if (entry->state == kIdOwner && entry->file != nullptr) {
    OpenFileRecord* file = entry->file;
    const bool readOnly = (file->flags & kFileReadOnly) != 0;
    if (!readOnly) {
      // Changed blocks must be flushed while still cached; dropping them first would lose the
      // changes.
      FlushFileBlocks(file);
      TrimGrownLengthAtClose(file);
    }
    DropFileBlocks(file);
    // A failed flush or close marks the record damaged (FlushToMedium, CloseFileHandle), which
    // the caller sees on the record after the close.
    if (!readOnly) {
      (void)FlushToMedium(file);  // a failed flush marks the record damaged
    }
    (void)CloseFileHandle(file);  // a failed close marks a written record damaged
    EngineId next = file->firstId;
    file->firstId = 0;
    // The chain includes the owner. The step limit ends the walk even on a broken chain: a
    // high-water mark of 3 allows at most 4 passes.
    for (int steps = 0; next != 0 && steps <= IdHighWaterMark(); ++steps) {
      IdEntry* on = IdEntryOf(next);
      if (on == nullptr) {
        break;
      }
      next = on->nextId;
      on->nextId = 0;
      on->file = nullptr;
      on->state = kIdUnbound;
    }
  } else if (entry->state == kIdPointer && entry->file != nullptr) {
    // Detaching finds the chain through entry->file, so it must run before that field is cleared
    // below.
    DetachIdFromFile(id);
  }
  entry->file = nullptr;
  entry->state = kIdUnbound;
}

// An unknown or unbound id also answers true, so false means a bound file with no damage mark.
bool LocalIsDamaged(EngineId id) {
  const IdEntry* entry = BoundIdEntryOf(id);
  return entry == nullptr || entry->file->damaged != 0;
}
