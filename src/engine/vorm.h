// The storage engine (zuz_engine), which uses only the file layer.
//
// Where each operation lives, under src/engine/. Each folder's main header lists its files:
// cache/block_cache.h, read/read_side.h, write/tree_write.h, values/values.h,
// compaction/compaction.h, check/checker.h.
//   InitVORM, DisposeVORM, LocalGetNewId, LocalFreeId   id_table.cpp
//   LocalCreate, LocalOpen, LocalClose, LocalIsDamaged  file_open.cpp
//   LocalVOCheck, LocalGetVersion                       version_check.cpp
//   SetFailureHook                                      engine_failure.cpp
//   SetProgressHooks                                    progress_hooks.cpp
//   InitCachePart1, InitCachePart2, DisposeCache,       cache/cache_setup.cpp
//     SetCacheSettingsHooks, VOGetCurCacheSize,
//     VORegrowCache, VODumpAllSegments
//   LocalFlushFile, LocalFlushBuffers, LocalIdleFlush   cache/cache_flush.cpp
//   LocalGet, LocalNext                                 read/local_get.cpp
//   LocalPrev                                           read/local_prev.cpp
//   LocalGetPtr, LocalSetPtr, LocalCopyPtr,             read/pointers.cpp
//     LocalEqPtr, LocalGetFilePtr
//   LocalPut, LocalPutPtr                               write/put.cpp
//   LocalDelete                                         write/delete.cpp
//   BigBufferResize, BigBufferFree, BigBufferLock,      values/big_values.cpp
//     LocalBigPut, LocalBigGet, LocalIncSerNum
//   LocalCopyNode, LocalMakeCopy                        values/copy_node.cpp
//   LocalSqueeze                                        compaction/squeeze.cpp
//   LocalCompress                                       compaction/compress.cpp
//   LocalVerify                                         compaction/verify.cpp
//   CheckDatabaseStructure (structure_check.h)          check/structure_check.cpp
// Shared by every folder: the process-wide state and its one reset (engine_state.h), the
// big-endian numbers of the blocks (big_endian.h), the header block of a file
// (database_header.h), the engine's memory (engine_memory.h) and the damaged mark
// (engine_failure.h).
//
// The VORM engine's exported operations: one B-tree over 1024-byte blocks of one database
// file, with a hierarchical key space.
//
// File: a 2048-byte header, then block n (n >= 1) at byte (n + 1) * 1024. Block 1 is the
// root (always an index node), block 2 the leftmost leaf. The header's first 1024 bytes are
// themselves a two-block database of the old 512-byte layout that holds the version text
// under the key path [02, 08]. Numbers on disk are big-endian.
//
// Callers never hold pointers into the engine. They hold engine ids: small numbers that
// index one process-wide table. An id is free, unbound, the owner of an open database (the
// id it was opened or created through), or a pointer into a directory of a database that
// another id owns. Key paths are counted strings of key components, each itself a counted
// string of 1 to 63 bytes (62 for a directory's); they are read relative to the scope of the
// id (the whole tree for an owner, the inside of one directory for a pointer).
//
// Conventions: operations return a result code (OSErr, 0 success) or a flag; data comes
// back through out-parameters; nothing throws. Conditions that cannot be returned are told
// to the failure hook, and the engine goes on.
//
// Damaged files: the engine never reads outside a block's 1010 data bytes, bounds every
// walk by the number of blocks of the file, and refuses block numbers outside the file.
// What it cannot follow ends the operation cleanly, tells the failure hook kErrDamaged and
// marks the open file record damaged. From then on, operations on that file with a result
// code return kErrDamaged (10001), operations with a flag return false, and
// `LocalIsDamaged` tells callers of operations without a result.
//
// Single-threaded: one call in the engine at a time; nothing is locked.
#pragma once

#include <cstdint>

#include "fslayer/file_ops.h"
#include "fslayer/file_specs.h"
#include "fslayer/memory_blocks.h"
#include "fslayer/result_codes.h"

// ---- Engine ids and open file records ---------------------------------------------------

// 1 to the table size given to InitVORM; 0 is never handed out and means "none".
using EngineId = int16_t;

// Flags of an open file record.
enum : uint8_t {
  kFileDirty = 0x01,       // blocks of the file wait in the cache to be written
  kFileReadOnly = 0x02,    // nothing of the file is ever marked dirty, written or flushed
  kFileAsync = 0x04,       // asynchronous transfers: taken from the open's out byte; clear
  kFileMergeShort = 0x08,  // a merge forced by a failed allocation freed fewer than 16 blocks
  kFileOldLayout = 0x10,   // 512-byte blocks, converted on reading; never written
  kFileReadAhead = 0x20,   // read-only, being walked in block order: misses read ahead
};

// Supplied by the caller to LocalOpen or LocalCreate and kept alive, unmoved, until
// LocalClose of the owner: the engine keeps references to it in id entries and cached
// blocks. The fields after `flags` are the engine's own bookkeeping.
struct OpenFileRecord {
  OSHandle handle = kInvalidHandle;  // the open file; kInvalidHandle when closed
  uint32_t openSerial = 0;           // from a process-wide counter, +1 at every open or create
  FileSpec* spec = nullptr;          // the caller's file spec; must live as long as the record
  EngineId firstId = 0;              // head of the chain of ids bound to this file
  uint8_t flags = 0;
  uint8_t damaged = 0;      // 1 once the engine met structure it cannot follow
  uint32_t blockLimit = 0;  // blocks 1 .. blockLimit lie inside the file
  uint32_t grownLimit = 0;  // blocks the file holds on disk: blockLimit, or more between flushes
  // Where the engine found the damage when `damaged` is 1: its source file's name (without
  // folders) and line.
  const char* damagedAt = nullptr;
  uint32_t damagedLine = 0;
};

// Creates the id table of `tableSize` ids (at least 1; start-up asks for 200). False when
// there is no memory or the size is below 1.
[[nodiscard]] bool InitVORM(int16_t tableSize);
// Writes back every dirty block, flushes and closes every open database, frees the table.
// Runs before DisposeCache.
void DisposeVORM();

// Takes the lowest free id; its state becomes unbound. With no id free the failure hook gets
// 10023 and *id receives 0.
void LocalGetNewId(EngineId* id);
// LocalClose (id), then the id goes back to the head of the free list.
void LocalFreeId(EngineId id);

// Creates a new, empty database (4096 bytes: header, root block 1, leaf block 2) and makes
// `id` (unbound) its owner. Blocks 1 and 2 stay dirty in the cache until a flush or
// LocalClose. Codes: 10000 the file cannot be created, 10002 it cannot be extended, -1 no
// memory, a code of OSWrite; on failure the half-made file is closed and deleted and the
// record is read-only with no cached blocks.
[[nodiscard]] OSErr LocalCreate(EngineId id, FileSpec* spec, OpenFileRecord* file);
// Opens an existing database and makes `id` (unbound) its owner. Mode 0 reads and writes,
// any other value opens read-only (the old 512-byte layout is accepted only read-only).
// Codes: those of the file open, 10021 not a database, 10022 an
// unsupported format digit. On failure the record is read-only and the id stays unbound.
[[nodiscard]] OSErr LocalOpen(EngineId id, FileSpec* spec, OpenFileRecord* file, uint8_t mode);
// Owner: writes back and closes the database and unbinds every id on its chain. Pointer:
// unbinds only this id. The id stays allocated, unbound.
void LocalClose(EngineId id);
// True when the database that `id` is bound to was found damaged (or `id` is not bound).
[[nodiscard]] bool LocalIsDamaged(EngineId id);

// The application's routine for conditions the engine cannot return: 10023 and
// 10198..10209 (result_codes.h), and kErrDamaged when a file is found damaged. `file` is the
// record concerned, or null. The engine goes on when it returns. Null installs a hook that
// does nothing (the default).
using FailureHook = void (*)(OpenFileRecord* file, int16_t code);
void SetFailureHook(FailureHook hook);

// ---- Block cache ------------------------------------------------------------------------

// Start-up calls InitCachePart1, InitVORM, InitCachePart2 in that order. The first makes
// the hash table and an initial cache of 14 buffers; the second the sized cache (the
// configured size in kilobytes * 1024 / 1124 buffers, at least 14, at most 32767). Each gives
// false on failure.
[[nodiscard]] bool InitCachePart1();
[[nodiscard]] bool InitCachePart2();
// Frees the pool, the buffer records and the hash table; after DisposeVORM.
void DisposeCache();

// The settings hooks through which the cache reads and stores its configured size in
// kilobytes. Without hooks (or with null) the size reads as 32 and nothing is stored, which
// gives this tool's cache of 29 buffers.
using SettingsReadHook = int32_t (*)(const char* section, const char* key, int32_t fallback);
using SettingsStoreHook = void (*)(const char* section, const char* key, int32_t value);
void SetCacheSettingsHooks(SettingsReadHook read, SettingsStoreHook store);

// Buffer count * 1124 (a buffer is reckoned as its 1024-byte slot and a 100-byte record).
uint32_t VOGetCurCacheSize();
// Adds one buffer when the count is below the capacity the pool was sized for.
void VORegrowCache();
// Does nothing.
void VODumpAllSegments();

// Owner with dirty blocks and not read-only: writes its dirty blocks, flushes the platform's
// buffers and clears the file's dirty flag. Anything else: nothing.
void LocalFlushFile(EngineId id);
// Writes every dirty block of every file, then flushes every owner's file that had the dirty
// flag and clears the flag.
void LocalFlushBuffers();
// One step of background write-back: writes at most one block, once 64 blocks are dirty, 5
// seconds after the last change, or 15 seconds into a long busy period.
void LocalIdleFlush();

// ---- Lookups (the key paths below are counted strings) ------------------------------------

// Looks `keyPath` up from the scope of `id`. True when the entry exists and its value was
// delivered. `value` may be null (existence test). With `length`: the raw value and its
// length; for an entry without a value the first byte receives its kind (1 empty value,
// 2 directory) and *length 0. Without `length`: the value as a counted string (0 and the kind
// for an entry without value); a long value (stored with a two-byte length) gives false.
// The entry found becomes the id's current entry. REQUIRES: `value` holds 1010 bytes (or
// 256 for counted output).
[[nodiscard]] bool LocalGet(EngineId id, const uint8_t* keyPath, void* value, int32_t* length);
// Moves to the next entry of the current directory; `key` (65 bytes, may be null) receives
// it as a one-component key path, the value as in LocalGet. False at the directory's end,
// and for a long value with counted output; the id is then unchanged.
[[nodiscard]] bool LocalNext(EngineId id, uint8_t* key, void* value, int32_t* length);
// The same towards the start of the directory; false at its start.
[[nodiscard]] bool LocalPrev(EngineId id, uint8_t* key, void* value, int32_t* length);
// Makes `pointerId` a pointer to the directory `keyPath` (relative to the scope of `id`).
// False when there is no such directory. The pointer makers (also LocalPutPtr) refuse an
// owner in the pointer's place (false or nothing done; nothing changes): its database stays
// open.
[[nodiscard]] bool LocalGetPtr(EngineId id, const uint8_t* keyPath, EngineId pointerId);
// Makes `pointerId` a pointer to the directory that encloses the current end of `id` (after
// a lookup of a directory: that directory).
void LocalSetPtr(EngineId id, EngineId pointerId);
// Makes `destination` an exact copy of `source` (file, scope, current entry, quick key), in
// the pointer state.
void LocalCopyPtr(EngineId source, EngineId destination);
// 1 when both ids have the same open file record, scope block and scope position.
int32_t LocalEqPtr(EngineId a, EngineId b);
// The open file record `id` is bound to, or null.
OpenFileRecord* LocalGetFilePtr(EngineId id);

// ---- Version check ----------------------------------------------------------------------

// Checks that the file is a database and delivers its version text (a counted string, 256
// bytes of room; "?.??" when the file holds none), keeping nothing open. Codes: those of the
// open, 10021 not a database, 10022 an unsupported format digit.
[[nodiscard]] OSErr LocalVOCheck(FileSpec* spec, uint8_t* versionText);
// Sets the text to "?.??", then reads it through `id` at [02, 08], else at [02, 05]. True
// when one of them was found.
[[nodiscard]] bool LocalGetVersion(EngineId id, uint8_t* versionText);

// ---- Changes ------------------------------------------------------------------------------

// Stores a value under `keyPath`, creating missing directories. Without `lengthIn` the value
// is a counted string (null: the empty string); with it, *lengthIn raw bytes. The entry must
// fit into one node with the node's context prefix; larger values go through LocalBigPut.
void LocalPut(EngineId id, const uint8_t* keyPath, const void* value, const int32_t* lengthIn);
// Makes `keyPath` an empty directory (creating it, or emptying an existing one) and makes
// `pointerId` a pointer to it.
void LocalPutPtr(EngineId id, const uint8_t* keyPath, EngineId pointerId);
// Removes the entry, with all its contents when it is a directory. True when it existed.
[[nodiscard]] bool LocalDelete(EngineId id, const uint8_t* keyPath);

// ---- Big values, serial keys, copies ------------------------------------------------------

// A value too large for one entry is stored as a directory under its key holding chunks
// under ascending serial keys and a size entry [FF]. The caller owns the request.
enum : int16_t { kBigHandle = 1, kBigGlobalBlock = 2 };
struct BigValueRequest {
  int32_t length = 0;                // LocalBigGet: out; LocalBigPut: in
  int32_t offset = 0;                // where the value starts in the memory block
  uint8_t* auxiliary = nullptr;      // optional: receives the auxiliary entry [00], counted
  const uint8_t* keyPath = nullptr;  // relative to the scope of `id`
  uint8_t** handle = nullptr;        // kind 1: a reference to the block's address
  int16_t kind = kBigGlobalBlock;
  EngineId id = 0;
  uint8_t trySingle = 0;       // LocalBigGet: first try one ordinary entry
  uint8_t forceChunks = 0;     // LocalBigPut: chunks even for a short value
  uint8_t sizeFound = 0;       // LocalBigGet: out, the size entry was present
  uint8_t exactSize = 0;       // kind 1: resizing always sets the size (else only grows)
  MemHandle memory = nullptr;  // kind 2: the movable block (null until allocated)
  int16_t skip = 0;            // LocalBigGet, kind 2: bytes dropped from the value's front
};
// Kind 2: resizes the block to exactly `bytes` (the old block stays on failure). Kind 1:
// through the host's handle-memory hook, which this program does not have (always fails).
[[nodiscard]] bool BigBufferResize(BigValueRequest* request, int32_t bytes);
// Frees the block and clears its field.
void BigBufferFree(BigValueRequest* request);
// The block's address; a kind-2 block stays locked until the caller unlocks it.
void* BigBufferLock(BigValueRequest* request);
// Writes request->length bytes from the block at offset under the key path.
void LocalBigPut(BigValueRequest* request);
// Reads the value of the key path into the block at offset and sets length. True on success;
// on failure length is 0 and a block made by this call is freed.
[[nodiscard]] bool LocalBigGet(BigValueRequest* request);
// Adds `delta` to the serial key held by the one-component key path, in place (room: 10
// bytes); an empty key path first becomes the serial key 0x00.
void LocalIncSerNum(uint8_t* keyPath, int16_t delta);

// Progress hooks: a table the host installs once; entries are called in the order listed.
using ProgressHandle = void*;
struct ProgressHooks {
  void (*unused1)();  // never called
  void (*begin)(ProgressHandle* handle, int16_t kind, int16_t message, int32_t, int32_t);
  void (*end)(ProgressHandle* handle);
  uint8_t (*step)(ProgressHandle handle, int32_t value);  // 0 asks the engine to stop
  void (*setRange)(ProgressHandle handle, int32_t total, int32_t zero);
  void (*setPhase)(ProgressHandle handle, int16_t one, int16_t message, int16_t phase);
  void (*setText)(ProgressHandle handle, const FileSpec* spec, const uint8_t* text2,
                  const uint8_t* text3, const uint8_t* text4);
  int32_t (*eighth)();  // never called
};
// The engine keeps the pointer; null entries (or a null table) are skipped, a missing step
// answers "go on".
void SetProgressHooks(const ProgressHooks* hooks);

// Copies every entry of the directory at the current end of `source` into the one at the
// current end of `destination`, recursively. 0 when complete, 1 when the step hook stopped.
[[nodiscard]] int16_t LocalCopyNode(EngineId source, EngineId destination, bool showProgress,
                                    ProgressHandle progress);
// Copies the entry at `sourcePath` (a value or a whole directory) to `destinationPath`. A
// missing source deletes the destination (deleteIfMissing) or stores an empty value there.
// False when a directory copy was cancelled.
[[nodiscard]] bool LocalMakeCopy(EngineId sourceId, const uint8_t* sourcePath,
                                 EngineId destinationId, const uint8_t* destinationPath,
                                 bool deleteIfMissing);

// ---- Compaction and verification ----------------------------------------------------------

// Merges adjacent leaves wherever the right one fits into the left one; the leaves freed.
int32_t LocalSqueeze(EngineId id);
// Moves used blocks from the end into free blocks and cuts the file: 0, or 10001.
[[nodiscard]] OSErr LocalCompress(EngineId id);
// Checks the leaf headers (for at most 30 seconds), then compacts unless read-only: 0, 10001,
// or a code of the file layer.
[[nodiscard]] OSErr LocalVerify(EngineId id);
