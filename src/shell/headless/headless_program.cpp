// The headless front end: zuzararur [FLAGS] FILE.qb5 ... [OPTIONS.txt]. Every argument that is
// no flag is a path, as on the Windows program's command line; an options file with Auto=1
// builds unattended. The flags and the usage are in headless_arguments.h. The native program
// and the Windows console program both run it; each makes its own arguments first.
// Exit status (exit_status.h): 0 built (without Auto: the intake succeeded and the gathered
// solution is printed; also --help and --version), 1 the build failed after it started,
// 2 the start failed and nothing was created (a flag, an argument, the options file, an
// input or the location cannot be used), 130 the build was cancelled and its folder removed.
#include "shell/headless/headless_program.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "builder/driver/build_driver.h"
#include "fslayer/file_specs.h"
#include "log/error_log.h"
#include "services/full_path.h"
#include "services/warnings.h"
#include "shell/headless/dry_run.h"
#include "shell/headless/exit_status.h"
#include "shell/headless/headless_arguments.h"
#include "shell/headless/headless_paths.h"
#include "shell/headless/output_targets.h"
#include "shell/headless/report_run.h"
#include "shell/headless/solution_summary.h"
#include "shell/headless/standard_output.h"
#include "shell/startup.h"
#include "solution/solution_state.h"

namespace {

// The result of a build, for a pipeline to read: the solution folder's path alone on
// standard output: the folder the build made, "1-" rule applied; the separator at its end is
// dropped, as a path of a folder is usually given.
void PrintSolutionFolder() {
  const char* folder = BuiltSolutionFolder();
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

// Where the log went, when anything is in it, so a pipeline's output leads to it; and what
// became of a log that could not be kept, or of entries that could not be written into it.
// Both depart from the log as it was first made, which kept no log without a word and
// counted entries whether or not they reached the file: a build server's only trace of a
// damaged reference is that log, so losing it is said, with the way to keep it elsewhere.
void PrintLogLine() {
  const ErrorLogState& log = ErrorLog();
  if (log.problem[0] != 0) {
    std::fprintf(stderr, "zuzararur: the error log cannot be made at \"%s\": %s; %s\n",
                 log.problemPath, log.problem,
                 log.userPath ? "none was kept"
                              : "no log is kept for this run (--log FILE puts it elsewhere)");
  } else if (log.entryCount > 0 && log.path[0] != 0) {
    std::fprintf(stderr, "%d %s in the error log: %s\n", static_cast<int>(log.entryCount),
                 log.entryCount == 1 ? "entry" : "entries", log.path);
  }
  if (log.problem[0] == 0 && log.unwrittenCount > 0) {
    std::fprintf(stderr, "zuzararur: %d %s could not be written to the error log %s\n",
                 static_cast<int>(log.unwrittenCount),
                 log.unwrittenCount == 1 ? "entry" : "entries", log.path);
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
  int status = arguments.dryRun ? DryRunStatus() : HeadlessExitStatus();
  const SolutionDescription& s = Solution();
  std::string outputFailure;
  if (arguments.dryRun) {
    // The plan is printed at the end, with the report.
  } else if (!s.autoBuild && !s.startRefused) {
    // Without an unattended build the headless program has no wizard to hand over to: the
    // gathered description is its result.
    DescribeSolution(stdout);
    if (!StandardOutputTook("the solution's description", nullptr, &outputFailure)) {
      status = kExitBuildFailed;
    }
  } else if (s.autoBuild && status == kExitBuilt) {
    PrintSolutionFolder();
    // The folder was built and verified: it stays, and the message names it, since the
    // path the caller waits for is lost.
    const std::string kept =
        std::string("the folder was built and is kept: ") + BuiltSolutionFolder();
    if (!StandardOutputTook("the solution folder's path", kept.c_str(), &outputFailure)) {
      status = kExitBuildFailed;
    }
  }
  DisposeApplication();
  if (!arguments.dryRun) {
    PrintLogLine();  // a dry run keeps no log
  }
  if (!outputFailure.empty()) {
    std::fprintf(stderr, "%s\n", outputFailure.c_str());
    NoteReportedOutputFailure(outputFailure);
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
      // Even the report of a command line it cannot use is written only to a file it may
      // write.
      status = CheckOutputTargets(parsed, stderr) ? FinishReportRun(parsed, kExitStartFailed)
                                                  : kExitStartFailed;
      break;
    case HeadlessRequest::kRun:
      status = CheckOutputTargets(parsed, stderr) ? Run(parsed) : kExitStartFailed;
      break;
  }
  std::string outputFailure;
  if ((parsed.request == HeadlessRequest::kHelp || parsed.request == HeadlessRequest::kVersion) &&
      !StandardOutputTook(parsed.request == HeadlessRequest::kHelp ? "the usage" : "the version",
                          nullptr, &outputFailure)) {
    std::fprintf(stderr, "%s\n", outputFailure.c_str());
    status = kExitBuildFailed;
  }
  delete[] paths;
  return status;
}
