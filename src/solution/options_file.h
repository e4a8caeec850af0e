// The options file: the choices of one solution as lines of key, "=", value and CR LF, in
// the Windows character set, without quoting or comments. The wizard writes it at Finish;
// the command line and the files page read it back; "Auto" other than 0 builds at once.
// Its name is IDS_OPTIONS_FILE_NAME ("^0 Options.txt", ^0 the solution name) in the tool's own
// folder (the user's folder for the tool where the program's cannot be written).
#pragma once

#include <cstdint>

// Writes the file of the current description. Failures are silent: a file that cannot be
// made is simply not written, and a failed line does not stop the lines after it.
void WriteOptionsFile();
// What becomes of a file that cannot be read (its open fails, or a read fails before the
// file's end).
enum class UnreadableOptions : uint8_t {
  // The files page's, as it always was: a dropped file that cannot be opened reads as empty,
  // and one whose reading fails counts for the lines read before.
  kReadAsEmpty,
  // The command line's, and so every unattended start's: the start is refused (startRefused)
  // with a Caution message naming the file and the cause, and nothing is built; a file taken
  // as empty or cut short would build nothing, or a solution without the later options,
  // and end as if all went well.
  kRefuseStart,
};

// Reads the file at `path` into the description, line by line in file order; `owner` is the
// window to report to (null at start-up). An empty path reads as an empty file; a UTF-8
// byte-order mark at its start is passed over. A file line whose file cannot be used is
// skipped together with the "Renamed File" line after it. With the auto option on, the build
// starts only when the start check of unattended_start.h passes; otherwise the start is
// refused (startRefused) and nothing is created.
void ReadOptionsFile(void* owner, const char* path,
                     UnreadableOptions unreadable = UnreadableOptions::kReadAsEmpty);
// Looks `name` (counted, engine set) up among the primary file's scripts, without regard to
// case, and puts the script's id into `id` (8 bytes; empty when not found). Says whether it
// was found, and when not, whether the primary file could be looked in at all.
enum class ScriptSearch : uint8_t { kFound, kNotFound, kNoPrimaryFile, kPrimaryNotOpened };
[[nodiscard]] ScriptSearch FindScriptByName(const uint8_t* name, uint8_t* id);

// The file name for the current solution name: counted, engine character set.
void OptionsFileName(uint8_t* name);
