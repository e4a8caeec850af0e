/*
 * Gathers one run's report in a single process-wide state, which the observer's callbacks, the
 * message sink and the public functions fill. StartBuildReport comes first: until then
 * CurrentBuildReport gives null, and warnings and options are passed over. Phases are timed from
 * BeginReportedPhases to EndReportedPhases, each new one closing the one before. SetReportedResult
 * belongs at the end, because it picks the report's message from the folder, messages and warnings
 * gathered by then.
 */
#include "shell/headless/build_report.h"

#include <chrono>
#include <string>
#include <vector>

#include "log/error_log.h"
#include "services/user_message.h"
#include "shell/headless/report_files.h"
#include "shell/headless/report_log.h"
#include "shell/headless/report_options.h"
#include "shell/headless/report_text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ReportState {
  bool started = false;
  BuildReport report;
  BuildObserver observer;
  // True while the last entry of report.phases is still being timed; phaseStart has a meaning only
  // then.
  bool phaseOpen = false;
  Clock::time_point phaseStart;
  // The sink the report's took over from (the console program's lines), or none: each
  // message still goes where it went before the report began.
  UserMessageSink shownBy = nullptr;
  void* shownContext = nullptr;
};

ReportState& Report() {
  static ReportState state;
  return state;
}

// Clearing phaseOpen makes a second call do nothing, so a duration once written is not stretched
// by a later end.
void EndPhase() {
  ReportState& state = Report();
  if (state.phaseOpen && !state.report.phases.empty()) {
    const std::chrono::duration<double> took = Clock::now() - state.phaseStart;
    state.report.phases.back().seconds = took.count();
  }
  state.phaseOpen = false;
}

void StartPhase(int16_t phase) {
  ReportState& state = Report();
  EndPhase();
  state.report.phases.push_back(ReportedPhase{phase, 0});
  state.phaseStart = Clock::now();
  state.phaseOpen = true;
}

// Only a repeat of the phase still open is merged: 3, 3, 4 gives two entries, while 3, 4, 3 gives
// three.
void OnPhase(void*, int16_t phase) {
  // The runtime writer sets its phase once per payload; a phase set again goes on.
  if (Report().phaseOpen && Report().report.phases.back().phase == phase) {
    return;
  }
  StartPhase(phase);
}

// A reference rewritten by two passes (normalized, then renamed) is one rewrite: from what
// it held before the first to what it holds after the last.
void OnReference(void*, const ReferenceRewrite& rewrite) {
  BuildReport& report = Report().report;
  const std::string key = KeyPathText(rewrite.reference);
  ReportedReference* entry = nullptr;
  for (ReportedReference& known : report.references) {
    // Two databases can hold a reference under the same key, so the file index must match as well.
    if (known.fileIndex == rewrite.fileIndex && known.key == key) {
      entry = &known;
    }
  }
  if (entry == nullptr) {
    // The pointer stays good to the end of the function because nothing more is added to the
    // vector here.
    entry = &report.references.emplace_back();
    entry->fileIndex = rewrite.fileIndex;
    entry->key = key;
    entry->before.name = EngineText(rewrite.oldName);
    entry->before.relativePath = EngineBytes(rewrite.oldRelativePath);
    entry->before.fullPath = EngineBytes(rewrite.oldFullPath);
  }
  entry->after.name = EngineText(rewrite.newName);
  entry->after.relativePath = EngineBytes(rewrite.newRelativePath);
  entry->after.fullPath = std::nullopt;  // every rewrite deletes the full path
}

void OnRecord(void*, int32_t fileIndex, const uint8_t* keyPath, RecordChange change) {
  Report().report.records.push_back(ReportedRecord{fileIndex, KeyPathText(keyPath), change});
}

// Stores the texts as strings of its own before passing the message on, so the report does not
// depend on how long the message lives.
void RecordMessage(void*, const UserMessage& message) {
  ReportState& state = Report();
  state.report.messages.push_back(ReportedMessage{message.caption, message.text});
  if (state.shownBy != nullptr) {
    state.shownBy(state.shownContext, message);
  } else {
    ShowPlatformMessage(nullptr, message);
  }
}

}  // namespace

BuildReport* CurrentBuildReport() {
  return Report().started ? &Report().report : nullptr;
}

// A second call goes on with the same report: nothing gathered so far is cleared.
BuildReport* StartBuildReport() {
  ReportState& state = Report();
  state.started = true;
  state.observer.context = nullptr;
  state.observer.phaseStarted = OnPhase;
  state.observer.referenceRewritten = OnReference;
  state.observer.recordChanged = OnRecord;
  void* context = nullptr;
  const UserMessageSink current = CurrentUserMessageSink(&context);
  // When the report's own sink is already installed it must not be kept as shownBy, or
  // RecordMessage would call itself without end.
  if (current != RecordMessage) {
    state.shownBy = current;
    state.shownContext = context;
  }
  SetUserMessageSink(RecordMessage, nullptr);
  return &state.report;
}

const BuildObserver* ReportObserver() {
  return &Report().observer;
}

void BeginReportedPhases() {
  StartPhase(0);
}

void EndReportedPhases() {
  EndPhase();
}

void NoteReportWarning(const char* text) {
  if (Report().started) {
    Report().report.warnings.emplace_back(text);
  }
}

void TakeReportedOptions() {
  if (!Report().started) {
    return;
  }
  Report().report.options = GatherReportedOptions();
}

void TakeReportedInputs() {
  BuildReport& report = Report().report;
  report.inputs = DescribeInputs(report);
}

void TakeReportedOutputs(const char* folder) {
  std::vector<ReportedFile> files = DescribeFolderFiles(folder);
  std::vector<ReportedFile>& outputs = Report().report.outputs;
  // Added to what is there, so a second call for the same folder would list its files twice; the
  // inputs are replaced instead.
  outputs.insert(outputs.end(), files.begin(), files.end());
}

void TakeReportedLog() {
  ReadReportedLog(ErrorLog(), &Report().report);
}

void SetReportedResult(int exitCode, bool unattended) {
  BuildReport& report = Report().report;
  report.exitCode = exitCode;
  // Stands for every exit code not named below: 2, for example, gives it in a dry run and in a
  // real one.
  const char* outcome = "start failed";
  if (report.dryRun) {
    outcome = exitCode == 0 ? "would build" : exitCode == 1 ? "opening check failed" : outcome;
  } else if (exitCode == 0) {
    outcome = unattended ? "built" : "taken";
  } else if (exitCode == 1) {
    outcome = "build failed";
  } else if (exitCode == 130) {
    outcome = "cancelled";
  }
  report.outcome = outcome;
  if (exitCode == 0) {
    report.message = report.folder ? *report.folder : "";
  } else if (!report.messages.empty()) {
    // The first says why: a refused input before the summary that no file is left, the
    // build error before anything shown after it.
    report.message = report.messages.front().text;
  } else if (!report.warnings.empty()) {
    // The last warning serves only when no message was shown; with neither, the report's message
    // stays as it was.
    report.message = report.warnings.back();
  }
}
