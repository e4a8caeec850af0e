// The one list of result codes of the whole tool. A result code is a signed 16-bit number;
// 0 is success. Codes 10023 and 10198..10209 are never returned to a caller: the storage
// engine reports them to its failure hook and goes on.
#pragma once

#include <cstdint>

using OSErr = int16_t;

enum : OSErr {
  kNoErr = 0,
  kErrNoMemory = -1,       // no memory for a working buffer
  kErrBadName = -37,       // directory plus name would need 260 characters or more
  kErrEndOfFile = -39,     // short read or write, or the position could not be set
  kErrNotFound = -43,      // file not found
  kErrLocked = -45,        // access denied, lock violation, read-only medium
  kErrBusy = -54,          // in use by another process; delete, close, flush, set-EOF failed
  kErrMemResize = -108,    // a memory block could not be resized
  kErrDirNotFound = -120,  // directory not found
  kErrCancelled = -128,    // the user cancelled
  kErrOpFailed = 14,       // rename, size query or position query failed
  kErrTooLarge = 220,      // the file is 4 GiB or larger
  kErrCreateFailed = 10000,
  kErrDamaged = 10001,       // the database's block structure is damaged
  kErrExtendFailed = 10002,  // a new database could not be extended for its first blocks
  kErrNotDatabase = 10021,
  kErrBadVersion = 10022,
  // Findings of the build's verification phase (besides 10001 for a damaged database).
  kErrVerifyReference = 10040,  // a rewritten file reference names no file of the folder
  kErrVerifyOptions = 10041,    // the options record under [2, 77] is not the one chosen
  kErrVerifyRuntime = 10042,    // a runtime file is missing, incomplete or wrongly stamped
};

// Conditions told to the engine's failure hook only.
enum : int16_t {
  kHookNoFreeId = 10023,
  kHookReadFailed = 10198,
  kHookWriteFailed = 10199,
  kHookNoBlock = 10200,
  kHookKeyLost1 = 10201,
  kHookKeyLost2 = 10202,
  kHookKeyLost4 = 10204,
  kHookKeyLost5 = 10205,
  kHookBlockZero = 10207,
  kHookNoBuffer = 10208,
  kHookNoNewBuffer = 10209,
};

// A short English sentence for a code, for messages that show a code to the user; nullptr
// for a code without a known meaning.
const char* ResultCodeMeaning(int code);
