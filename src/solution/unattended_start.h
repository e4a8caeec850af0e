// What an options file found while it was read, and the test before its unattended build.
// An unattended build starts only when everything it needs is there: every file line named
// a usable database, the location fits and names an existing folder, the list holds a file,
// and no two files get the same name in the folder. Otherwise nothing is created.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fslayer/file_specs.h"
#include "solution/input_refusal.h"

// How a skipped file line is reported when the file does not ask for an unattended build:
// as it always was, so that the wizard's messages stay as they are.
enum class SkippedLineMessage : uint8_t {
  kNone,        // a file that is no supported database: no message
  kCannotOpen,  // IDS_CANNOT_OPEN, "cannot be opened"
  kPathTooLong  // the build error of -37 (IDS_PATH_TOO_LONG)
};

struct SkippedFileLine {
  char value[kPathBufferSize];  // the line's value, cut to fit
  InputRefusal refusal;
  SkippedLineMessage message;
};

// Our bound: the first 16 skipped file lines are remembered with their messages; later ones
// are skipped too, and with the auto option on the start is refused all the same.
inline constexpr int32_t kRememberedSkippedLines = 16;

struct OptionsFindings {
  int32_t skippedCount = 0;
  SkippedFileLine skipped[kRememberedSkippedLines];
  // A "Solution Location" value that does not fit the location, when no later line set one.
  bool locationRefused = false;
  char refusedLocation[kPathBufferSize] = {};
};

// Copies as much of `text` as `field` holds (size - 1 characters and a zero byte).
void CopyCut(char* field, size_t size, const char* text);

void RememberSkippedLine(OptionsFindings* findings, const char* value, const InputRefusal& refusal,
                         SkippedLineMessage message);

// With the auto option on: shows a Caution message for each thing that stops the build and
// gives true when it may start.
[[nodiscard]] bool CheckUnattendedStart(void* owner, const OptionsFindings& findings);
// With it off: the messages of the skipped lines as the reader has always shown them.
void ShowSkippedLineMessages(void* owner, const OptionsFindings& findings);
