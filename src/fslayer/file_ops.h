// The file layer (zuz_fslayer), the lowest library: counted strings, character tables, files,
// paths, shortcuts and result codes over the platform; it uses no other library of the tool.
//
// File operations on files named by file specs, and on open files by handle. Every outcome
// is a result code of result_codes.h; nothing shows a message. The layer keeps no table of
// open files: a caller owns each handle it receives and closes it with OSClose.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"
#include "fslayer/result_codes.h"

// The platform's file handle (a HANDLE on Windows, a descriptor natively), widened.
using OSHandle = intptr_t;
inline constexpr OSHandle kInvalidHandle = -1;

// Open modes: 0 read and write, others may read (removable and CD-ROM drives are tested
// first); 'U' read, others may read and write; anything else (the tool uses 1) read, others
// may read.
enum : uint8_t { kOpenReadWrite = 0, kOpenReadOnly = 1, kOpenShared = 'U' };

// Create types 2 and 4 give the platform's temporary-file attribute; others (6, 10) normal.
enum : int16_t { kCreateTemporary = 2, kCreatePlaceholder = 6, kCreateNormal = 10 };

// Set-up: remembers the application's routine (kept, never called) and the window that owns
// any dialog shown while a shortcut is resolved.
void OSInitSupport(void (*quitRoutine)(), void* window);
void OSStopSupport();
void* OSSupportWindow();

// Opening an existing file. On success the caller's spec is rewritten to name the file
// actually opened (shortcuts followed, name as stored). Once the path is built and
// shortcuts followed, *handle receives kInvalidHandle and keeps it unless the open succeeds;
// a failure at the path (-37) leaves *handle untouched.
[[nodiscard]] OSErr OSAsyncOpen(FileSpec* spec, OSHandle* handle, uint8_t mode, uint8_t* outByte);
[[nodiscard]] OSErr OSOpen(FileSpec* spec, OSHandle* handle, uint8_t mode);
[[nodiscard]] OSErr OSSpecialOpen(FileSpec* spec, OSHandle* handle);

// Creates the file empty, replacing one of that name, and closes it again.
[[nodiscard]] OSErr OSCreate(const FileSpec* spec, int16_t type);
// A file that does not exist counts as deleted.
[[nodiscard]] OSErr OSDelete(const FileSpec* spec);
// New name (counted, engine character set) in the same directory, through a fixed
// temporary name, so that a rename to a name differing only in case fails cleanly. 14 when
// the rename failed and the file is back under its old name; -54 when the folder is not as
// the rename should leave it: the placeholder it made under the old name could not be
// deleted (the file may then be under its new name), or a failed rename could not be put
// back (the file is under the temporary name "-_X-_Q3-").
[[nodiscard]] OSErr OSRename(const FileSpec* spec, const uint8_t* newName);
// The plain move behind OSRename.
[[nodiscard]] OSErr OSRenameTo(const FileSpec* spec, const uint8_t* newName);
[[nodiscard]] bool OSExists(const FileSpec* spec);
[[nodiscard]] OSErr OSGetFileSize(const FileSpec* spec, uint32_t* size);
[[nodiscard]] bool OSNextFile();  // always false: no directory enumeration

// Transfers at an explicit position from the start of the file, or at the current position
// when `position` is -1. OSRead: 0 when exactly *count bytes came; otherwise -39 with *count
// set to what came (so a copy loop ends on -39 with *count 0), or left alone when the
// position could not be reached (a negative one, a bad handle).
// A transfer at an explicit position is one system call, with no seek of its own: natively
// the current position stays where it was, on Windows it ends after the bytes moved. A
// caller that goes on at the current position after one sets the position first (the copy
// phase rewinds with OSSetFPos); the engine only ever transfers at explicit positions.
[[nodiscard]] OSErr OSRead(OSHandle handle, void* buffer, int32_t* count, int64_t position);
[[nodiscard]] OSErr OSWrite(OSHandle handle, const void* buffer, int32_t count, int64_t position);
[[nodiscard]] OSErr OSGetEOF(OSHandle handle, uint32_t* size);
// Sets the length (longer or shorter) and leaves the position at `size`.
[[nodiscard]] OSErr OSSetEOF(OSHandle handle, uint32_t size);
[[nodiscard]] OSErr OSGetFPos(OSHandle handle, uint32_t* position);
// method 0 from the start, 1 from the current position, 2 from the end.
[[nodiscard]] OSErr OSSetFPos(OSHandle handle, int16_t method, int32_t offset);
[[nodiscard]] OSErr OSFlushFile(OSHandle handle);
[[nodiscard]] OSErr OSClose(OSHandle handle);

// Whole seconds since the system started; monotonic.
uint32_t OSSeconds();
