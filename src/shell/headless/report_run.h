// The --report and --dry-run parts of a headless run, around the intake and the build that
// headless_program.cpp runs: what they need from the start-up, and the report and plan
// written at the end.
#pragma once

#include <string>

#include "shell/headless/headless_arguments.h"
#include "shell/startup.h"

// Starts gathering the report when the run asks for one (--report or --dry-run) and gives
// what InitApplication is to change: the hand-off that reports on the build or plans it, and
// for a dry run no log.
StartupChoices BeginReportRun(const HeadlessArguments& arguments);
// After the shutdown: the inputs and the error log go into the report, the plan of a dry run
// is printed, the JSON is written. Gives `status`. A report that cannot be written is said on
// standard error and leaves the status alone, since each status says what happened to the
// solution folder, and the folder is as the status says.
[[nodiscard]] int FinishReportRun(const HeadlessArguments& arguments, int status);
// The run's result could not be written to standard output (standard_output.h): the report's
// message is `text`, its outcome stays what the build did (the folder is kept) and its exit
// code is the run's. A dry run's plan is checked by FinishReportRun itself.
void NoteReportedOutputFailure(const std::string& text);
