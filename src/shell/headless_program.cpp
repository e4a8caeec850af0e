// The headless front end: zuzararur [FLAGS] FILE.qb5 ... [OPTIONS.txt]. Every argument that is
// no flag is a path, as on the Windows program's command line; an options file with Auto=1
// builds unattended. The flags and the usage are in headless_arguments.h. The native program
// and the Windows console program both run it; each makes its own arguments first.
// Exit status (exit_status.h): 0 built (without Auto: the intake succeeded and the gathered
// solution is printed; also --help and --version), 1 the build failed after it started,
// 2 the start failed and nothing was created (a flag, an argument, the options file, an
// input or the location cannot be used), 130 the build was cancelled and its folder removed.
#include "shell/headless_program.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "fslayer/file_specs.h"
#include "log/error_log.h"
#include "services/full_path.h"
#include "services/warnings.h"
#include "shell/dry_run.h"
#include "shell/exit_status.h"
#include "shell/headless_arguments.h"
#include "shell/headless_paths.h"
#include "shell/report_run.h"
#include "shell/solution_summary.h"
#include "shell/startup.h"
#include "solution/solution_state.h"

namespace {

// The result of a build, for a pipeline to read: the solution folder's path alone on
// standard output. The build leaves the location naming the folder it made, "1-" rule
// applied; the separator at its end is dropped, as a path of a folder is usually given.
void PrintSolutionFolder() {
  const char* folder = Solution().location.directory;
  size_t length = std::strlen(folder);
  if (length > 1 && folder[length - 1] == kPathSeparator) {
    --length;
  }
  std::printf("%.*s\n", static_cast<int>(length), folder);
}

void PrintWarning(void* context, const char* text) {
  ++*static_cast<int*>(context);
  NoteReportWarning(text);
  std::fprintf(stderr, "Warning: %s\n", text);
  std::fflush(stderr);
}

// Where the log went, when anything is in it, so a pipeline's output leads to it.
void PrintLogLine(const char* requested) {
  const ErrorLogState& log = ErrorLog();
  if (requested != nullptr && log.path[0] == 0) {
    std::fprintf(stderr, "zuzararur: the error log cannot be made at \"%s\"; none was kept\n",
                 requested);
  } else if (log.entryCount > 0 && log.path[0] != 0) {
    std::fprintf(stderr, "%d %s in the error log: %s\n", static_cast<int>(log.entryCount),
                 log.entryCount == 1 ? "entry" : "entries", log.path);
  }
}

int Run(const HeadlessArguments& arguments) {
  CommandLine commandLine;
  commandLine.argumentCount = arguments.pathCount;
  commandLine.arguments = arguments.paths;
  int warnings = 0;
  SetWarningSink(PrintWarning, &warnings);
  SetWarningsRefuseStart(arguments.strict);
  if (arguments.logPath != nullptr) {
    // A relative path is the current directory's, as the user meant when typing it.
    char full[kPathBufferSize];
    SetErrorLogPath(MakeFullPath(arguments.logPath, full) ? full : arguments.logPath);
  }
  if (!InitApplication(nullptr, commandLine, BeginReportRun(arguments))) {
    // The layers that did not start are the engine, its cache and the file list: all they
    // ask for is memory.
    std::fprintf(stderr, "zuzararur: the program could not start: not enough memory\n");
    return FinishReportRun(arguments, kExitStartFailed);
  }
  if (arguments.strict && warnings > 0) {
    std::fprintf(stderr,
                 "zuzararur: --strict: %d warning%s about the options file; nothing "
                 "was started\n",
                 warnings, warnings == 1 ? "" : "s");
  }
  const int status = arguments.dryRun ? DryRunStatus() : HeadlessExitStatus();
  const SolutionDescription& s = Solution();
  if (arguments.dryRun) {
    // The plan is printed at the end, with the report.
  } else if (!s.autoBuild && !s.startRefused) {
    // Without an unattended build the headless program has no wizard to hand over to: the
    // gathered description is its result.
    DescribeSolution(stdout);
  } else if (s.autoBuild && status == kExitBuilt) {
    PrintSolutionFolder();
  }
  DisposeApplication();
  if (!arguments.dryRun) {
    PrintLogLine(arguments.logPath);  // a dry run keeps no log
  }
  return FinishReportRun(arguments, status);
}

}  // namespace

int RunHeadlessProgram(int32_t count, const char* const* arguments) {
  const char** paths = new (std::nothrow) const char*[count > 0 ? count : 1];
  if (paths == nullptr) {
    return kExitStartFailed;
  }
  HeadlessArguments parsed;
  ParseHeadlessArguments(count, arguments, paths, &parsed);
  FullHeadlessPaths full;
  if (HeadlessPathsMustBeFull() && !full.Make(&parsed)) {
    delete[] paths;
    return kExitStartFailed;
  }
  int status = kExitBuilt;
  switch (parsed.request) {
    case HeadlessRequest::kHelp:
      PrintHeadlessUsage(stdout);
      break;
    case HeadlessRequest::kVersion:
      PrintHeadlessVersion(stdout);
      break;
    case HeadlessRequest::kUnusable:
      std::fprintf(stderr, "zuzararur: unknown flag or flag without its value: \"%s\"\n\n",
                   parsed.badFlag);
      PrintHeadlessUsage(stderr);
      status = FinishReportRun(parsed, kExitStartFailed);
      break;
    case HeadlessRequest::kRun:
      status = Run(parsed);
      break;
  }
  delete[] paths;
  return status;
}
