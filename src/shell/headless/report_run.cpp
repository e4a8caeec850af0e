#include "shell/headless/report_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_observer.h"
#include "shell/headless/build_report.h"
#include "shell/headless/dry_run.h"
#include "shell/headless/exit_status.h"
#include "shell/headless/report_json.h"
#include "shell/headless/standard_output.h"
#include "solution/solution_state.h"

namespace {

// The solution folder of a finished build, without the separator at its end.
std::string BuiltFolder() {
  std::string folder = BuiltSolutionFolder();
  if (folder.size() > 1 && folder.back() == kPathSeparator) {
    folder.pop_back();
  }
  return folder;
}

// FinishSolution with the report listening: the options as the build starts with them, then
// the phases, references and records.
int16_t ReportedFinishSolution(void* owner) {
  TakeReportedOptions();
  BeginReportedPhases();
  SetBuildObserver(ReportObserver());
  const int16_t result = FinishSolution(owner);
  SetBuildObserver(nullptr);
  EndReportedPhases();
  if (result == kFinishBuilt) {
    BuildReport* report = CurrentBuildReport();
    report->folder = BuiltFolder();
    TakeReportedOutputs(report->folder->c_str());
  }
  return result;
}

const BuildHandOff* ReportedHandOff() {
  static BuildHandOff handOff = [] {
    BuildHandOff h;
    h.finishSolution = ReportedFinishSolution;
    h.showBuildError = ShowBuildError;
    return h;
  }();
  return &handOff;
}

BuildReport* StartReport(const HeadlessArguments& arguments) {
  BuildReport* report = CurrentBuildReport();
  if (report != nullptr) {
    return report;
  }
  report = StartBuildReport();
  report->dryRun = arguments.dryRun;
  report->strict = arguments.strict;
  if (arguments.logPath != nullptr) {
    report->logFlag = arguments.logPath;
  }
  if (arguments.reportPath != nullptr) {
    report->reportFlag = arguments.reportPath;
  }
  for (int32_t i = 0; i < arguments.pathCount; ++i) {
    report->arguments.emplace_back(arguments.paths[i]);
  }
  return report;
}

std::string& OutputFailure() {
  static std::string text;
  return text;
}

}  // namespace

void NoteReportedOutputFailure(const std::string& text) {
  OutputFailure() = text;
}

StartupChoices BeginReportRun(const HeadlessArguments& arguments) {
  StartupChoices choices;
  if (arguments.reportPath == nullptr && !arguments.dryRun) {
    return choices;
  }
  StartReport(arguments);
  choices.build = arguments.dryRun ? DryRunHandOff() : ReportedHandOff();
  choices.keepNoLog = arguments.dryRun;
  return choices;
}

int FinishReportRun(const HeadlessArguments& arguments, int status) {
  if (arguments.reportPath == nullptr && !arguments.dryRun) {
    return status;
  }
  BuildReport* report = StartReport(arguments);
  if (!report->options && arguments.request == HeadlessRequest::kRun) {
    TakeReportedOptions();  // no build was handed off: the options as the intake left them
  }
  // The build meets a file's references pass by pass, the plan one by one: both are given
  // file by file in the build's order (the last file first), each file's by key.
  std::stable_sort(report->references.begin(), report->references.end(),
                   [](const ReportedReference& a, const ReportedReference& b) {
                     return a.fileIndex != b.fileIndex ? a.fileIndex > b.fileIndex : a.key < b.key;
                   });
  TakeReportedInputs();
  TakeReportedLog();
  const bool outputFailed = !OutputFailure().empty();
  // A build whose path could not be printed still built its folder: the outcome says so, the
  // exit code and the message say that the run failed and why.
  SetReportedResult(outputFailed && status == kExitBuildFailed ? kExitBuilt : status,
                    Solution().autoBuild != 0);
  if (outputFailed) {
    report->exitCode = status;
    report->message = OutputFailure();
  }
  if (arguments.request == HeadlessRequest::kUnusable && arguments.badFlag != nullptr) {
    report->message = std::string("unknown flag or flag without its value: ") + arguments.badFlag;
  }
  if (arguments.dryRun && arguments.request == HeadlessRequest::kRun) {
    PrintDryRunPlan(stdout, *report, status);
    std::string failure;
    if (!StandardOutputTook("the dry run's plan", nullptr, &failure)) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      if (status == kExitBuilt) {
        status = kExitBuildFailed;
      }
      report->exitCode = status;
      report->message = failure;
    }
  }
  if (arguments.reportPath != nullptr && !WriteReportJson(*report, arguments.reportPath)) {
    std::fprintf(stderr, "zuzararur: the report cannot be written to \"%s\"\n",
                 arguments.reportPath);
  }
  return status;
}
