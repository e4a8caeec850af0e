// Why an input cannot be used (a command-line argument, a file line of an options file, the
// solution location), and the Caution message that names it and says why. A start that
// refuses an input builds nothing.
#pragma once

#include <cstdint>

#include "fslayer/result_codes.h"
#include "fslayer/system_failure.h"

enum class RefusalReason : uint8_t {
  kNone = 0,
  kMissing,            // nothing exists at the path
  kNotAFile,           // a folder, a pipe or a device
  kCode,               // `code` says why: a path too long, a file locked, not a database, ...
  kOtherVersion,       // a database of another version; `text` holds its version text
  kSecondOptionsFile,  // another argument is the options file already
  kTakenTwice,         // the same file is in the solution twice
  kSameOutputName,     // another file gets the same name in the folder; `text` holds it
  kRuntimeFileName,    // its name in the folder (`text`) is a runtime file's
  kTemporaryName,      // its name in the folder (`text`) is a temporary copy's
  kPathTooLong,        // its path in the folder would be `code` characters; `text` its name
  kUnreadable,         // it opened but could not be read to its end
};

struct InputRefusal {
  RefusalReason reason = RefusalReason::kNone;
  OSErr code = kNoErr;
  // The platform's cause, when it says more than `code` or kNotAFile: shown in their place
  // ("an input/output error (error 10021)" rather than "a file is not a database").
  SystemReason systemReason = SystemReason::kNone;
  char text[256] = {};  // Windows character set, NUL-terminated
};

// A refusal with a result code as its reason.
InputRefusal RefusalForCode(OSErr code);
// The same for a code the file layer just returned: its record of the refused platform call
// (system_failure.h) gives the cause.
InputRefusal RefusalForFailedCall(OSErr code);

// The text of string `frame` (its first "%hs" the name, its second the reason) for `name`,
// cut with "..." when it is too long for a message. Gives the length.
int32_t FormatInputRefusal(int32_t frame, const char* name, const InputRefusal& refusal, char* text,
                           int32_t capacity);
// The Caution message of IDS_CANNOT_USE: "NAME" cannot be used: REASON.
void ShowInputRefusal(void* owner, const char* name, const InputRefusal& refusal);
