/*
 * Maps a result code to a fixed English phrase through a single switch, keeping no state. The
 * pointers returned are to string literals, so they stay valid for the whole run and must not be
 * freed. The phrases start in lower case and have no full stop, so a caller can set them inside a
 * longer sentence.
 */
#include "fslayer/result_codes.h"

const char* ResultCodeMeaning(int code) {
  switch (code) {
    case kNoErr: return "success";
    case kErrNoMemory: return "there is not enough memory";
    case kErrBadName: return "a file name or path is too long";
    case kErrEndOfFile: return "a file ended before all its data could be read or written";
    case kErrNotFound: return "a file was not found";
    case kErrLocked: return "a file is locked or on a medium that cannot be written";
    case kErrBusy: return "a file is in use or could not be changed";
    case kErrMemResize: return "a memory block could not be resized";
    case kErrDirNotFound: return "a folder was not found";
    case kErrCancelled: return "the operation was cancelled";
    case kErrOpFailed: return "a file could not be renamed or measured";
    case kErrTooLarge: return "a file is 4 GB or larger";
    case kErrCreateFailed: return "a file could not be created";
    case kErrDamaged: return "a database file is damaged";
    case kErrExtendFailed: return "a new database file could not be extended";
    case kErrNotDatabase: return "a file is not a database";
    case kErrBadVersion: return "a database file has an unsupported version";
    case kErrVerifyReference: return "a file reference names a file missing from the folder";
    case kErrVerifyOptions: return "a solution file does not hold the options chosen";
    case kErrVerifyRuntime: return "a runtime file is missing, incomplete or wrongly stamped";
    // The hook-only codes end here too: 10023 gives nullptr, so test the result before printing
    // it.
    default: return nullptr;
  }
}
