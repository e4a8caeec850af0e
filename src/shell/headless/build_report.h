// What the headless program's --report and --dry-run tell about a run, gathered while it
// runs: the options as read, the inputs and outputs with their SHA-256, the references
// rewritten and records written or removed (from the builder's observer), the phases with
// their durations, the messages and warnings, the error log's entries and the result.
// build_report.cpp gathers; what it gathers from elsewhere has files of its own: the texts of
// engine values (report_text.h), the options (report_options.h), the files read back
// (report_files.h) and the error log (report_log.h). report_json.h writes the report as JSON;
// dry_run.h prints it as a plan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/driver/build_observer.h"

struct ReportedFile {
  std::string path;   // inputs: the full path; outputs: the name in the solution folder
  std::string role;   // inputs: "database", or "other" (the options file, a refused argument)
  bool read = false;  // false: it could not be read; size and digest are not known
  uint64_t size = 0;
  std::string sha256;
};

struct ReportedSolutionFile {
  std::string path;                      // the database's full path
  std::string newName;                   // its name in the solution folder
  std::optional<std::string> renamedAs;  // the options file's "Renamed File"
  bool primary = false;
};

struct ReportedOptions {
  std::string solutionName;
  std::string location;  // where the solution folder is made
  std::string bindingKey;
  bool createRuntime = false;
  std::string extension;  // the runtime's, as typed
  bool kioskMode = false;
  bool removeAccess = false;
  bool renameFiles = false;
  std::string extensionMode;            // "keep", "add", "remove"
  std::string customAbout, customHelp;  // the scripts' ids ("x..."), empty for none
  std::string scriptsMenu;
  bool autoBuild = false;
  std::vector<ReportedSolutionFile> files;
};

struct ReportedPath {
  std::string name;
  std::optional<std::string> relativePath;
  std::optional<std::string> fullPath;
};

struct ReportedReference {
  int32_t fileIndex = -1;
  std::string key;  // the reference's key under [32, 5], in vormtool's PATH syntax
  ReportedPath before, after;
};

struct ReportedRecord {
  int32_t fileIndex = -1;
  std::string path;  // vormtool's PATH syntax, "2,77"
  RecordChange change = RecordChange::kWritten;
};

struct ReportedPhase {
  int16_t phase = 0;  // 0: the opening check and the folder; then the builder's numbers
  double seconds = 0;
};

struct ReportedMessage {
  std::string caption, text;
};

struct ReportedLogEntry {
  std::string time, text;
};

struct BuildReport {
  bool dryRun = false;
  bool strict = false;
  std::optional<std::string> logFlag;  // --log as given
  std::optional<std::string> reportFlag;
  std::vector<std::string> arguments;  // the paths as given
  std::optional<ReportedOptions> options;
  std::vector<ReportedFile> inputs;
  std::optional<std::string> folder;  // made, or (dry run) that would be made
  std::vector<ReportedFile> outputs;
  std::vector<ReportedReference> references;
  std::vector<ReportedRecord> records;
  std::vector<ReportedPhase> phases;
  std::vector<ReportedMessage> messages;
  std::vector<std::string> warnings;
  std::optional<std::string> logPath;
  std::vector<ReportedLogEntry> logEntries;
  // Why the log asked for could not be kept, and how many entries could not be written.
  std::optional<std::string> logProblem;
  int32_t logUnwritten = 0;
  std::string outcome;  // see ReportOutcome
  std::string message;
  int exitCode = 0;
};

// The report being gathered by this process, made by StartBuildReport; null when the run
// asked for none.
BuildReport* CurrentBuildReport();
// Begins gathering: installs the message sink (messages still reach the user) and keeps the
// observer ready for the build.
BuildReport* StartBuildReport();

// The builder's observer that fills the current report; set around a build or a plan.
const BuildObserver* ReportObserver();
// Phases: the opening phase (0) starts at the hand-off; each phase ends when the next starts
// or the build ends.
void BeginReportedPhases();
void EndReportedPhases();

// A warning about the options file, as printed.
void NoteReportWarning(const char* text);
// The options and the solution files as they stand now (before a build changes the
// location into the folder).
void TakeReportedOptions();
// The inputs: every database of the list and every other argument, with size and SHA-256.
void TakeReportedInputs();
// The solution folder's files after a build.
void TakeReportedOutputs(const char* folder);
// The error log's entries, read back from its file when it is a plain file of this run's
// own (not a device, a pipe or a standard stream, which cannot be read back); why no log was
// kept, and the entries that could not be written.
void TakeReportedLog();
// The outcome for an exit status: "built", "taken" (no unattended build), "build failed",
// "start failed", "cancelled"; a dry run's: "would build", "opening check failed",
// "start failed".
void SetReportedResult(int exitCode, bool unattended);
