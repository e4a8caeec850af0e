// The log (zuz_log): the error log; it uses the services, the string table and the file
// layer.
//
// The error log: "Error Log.txt" (IDS_ERROR_LOG_NAME) in the tool's own folder (the user's folder
// for the tool where the program's cannot be written: GetToolFilesFolder), made anew by every run.
// Bytes in the Windows character set; every entry is written as
//   CR LF, "HH:MM:SS.mmm" (local time of day), TAB, the entry's text, CR LF
// so the file begins with an empty line and an empty line stands between entries.
//
// The log is a side channel: every operation returns a result code, but no caller acts on
// a failure. A log spec whose name is empty means the tool keeps no log for this run: every
// operation then does nothing and returns 0. There is one log per process; start-up owns
// its spec and reference (ErrorLog()) and every caller passes those two.
//
// Two things the log keeps that its callers would otherwise lose without a word: why no log
// could be kept for the run (another run holding it, no folder that can be written), so that
// a front end can say so and name a way out; and how many entries could not be written into
// a log that was made, which are not counted as entries.
//
// A log at a path the user gave (SetErrorLogPath) is the user's file: it is opened and cut,
// never deleted and made anew, so a symbolic link is written through and a device or a pipe
// is written as it is (services/output_target.h). The usual "Error Log.txt" is the tool's own
// and is made anew by every run.
#pragma once

#include <cstdint>

#include "fslayer/file_ops.h"
#include "fslayer/file_specs.h"
#include "log/time_of_day.h"

struct ErrorLogState {
  FileSpec spec = {};
  OSHandle reference = kInvalidHandle;
  // Set by every entry and cleared after the start line: whether anything was logged
  // between the start line and the stop line.
  uint8_t entriesWritten = 0;
  // Set by the first StopErrorLog, so that a log whose stop line could not be written or
  // closed is not stopped, and its notice not shown, a second time at shutdown.
  uint8_t stopped = 0;
  // What tests substitute: the clock of the time stamps.
  TimeOfDaySource timeSource = nullptr;
  // The entries between the start line and the stop line, counted like entriesWritten.
  int32_t entryCount = 0;
  // The full path of the log this run keeps, kept after the log is stopped (its spec is
  // emptied then); empty when no log is kept.
  char path[kPathBufferSize] = {};
  // The log is a plain file that holds only what this run wrote, so it can be read back (not
  // a device, a pipe or a standard stream).
  uint8_t plainFile = 0;
  // Entries whose writing failed; they are not in entryCount.
  int32_t unwrittenCount = 0;
  // Why the log asked for cannot be kept (empty when it can), and the path it was to have.
  char problem[256] = {};
  char problemPath[kPathBufferSize] = {};
  // Whether the log asked for was the user's (--log), not the usual one.
  uint8_t userPath = 0;
};

ErrorLogState& ErrorLog();

// A full path the log is written to instead of its usual place (the headless program's
// --log); null or empty gives the usual place back. Takes effect at the next
// PrepareErrorLog.
void SetErrorLogPath(const char* path);

// Chooses the folder and name (the path given to SetErrorLogPath, else IDS_ERROR_LOG_NAME in the
// tool's own folder), removes an old log and tests that a new one can be made;
// leaves the name empty when no log can be kept.
void PrepareErrorLog(FileSpec* spec);
// Creates the file anew, exclusively, and closes it: 0 or the platform's error number.
[[nodiscard]] int32_t CreateLogFile(const FileSpec* spec);
// Opens the log and writes the start line (IDS_LOG_STARTED); the entries-written flag is cleared.
[[nodiscard]] OSErr StartErrorLog(FileSpec* spec, OSHandle* reference);
// One entry of `count` bytes of `text`. A failing write ends the entry there.
[[nodiscard]] OSErr WriteLogEntry(const FileSpec* spec, const OSHandle* reference, const void* text,
                                  int32_t count);
// An entry with the text of string `number` (at most 259 characters).
[[nodiscard]] OSErr WriteLogString(const FileSpec* spec, const OSHandle* reference, int32_t number);
// An entry on the process's own log: the text of string `number` followed by the counted
// `name`, which is cut to keep the entry within 255 characters.
[[nodiscard]] OSErr WriteLogStringWithName(int32_t number, const uint8_t* name);
// Writes the stop line (IDS_LOG_STOPPED), closes the log and, unless `autoBuild`, shows the notice
// when entries were written. Once the log is closed, later stops and writes do nothing.
[[nodiscard]] OSErr StopErrorLog(bool autoBuild, FileSpec* spec, OSHandle* reference);
// The modal error log notice (IDD_ERROR_LOG_NOTICE): IDS_LOG_NOTICE and, on a second line,
// `logPath` (none when null or empty).
void ShowErrorLogNotice(const char* logPath);
// String `number` as a counted string of at most 253 characters; gives its length.
int32_t LoadCountedString(uint8_t* out, int32_t number);

// Start-up's sequence on the process's own log: prepare, create, start.
void OpenProcessErrorLog();
