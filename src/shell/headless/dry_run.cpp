#include "shell/headless/dry_run.h"

#include <cstring>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_driver_steps.h"
#include "builder/driver/build_observer.h"
#include "builder/driver/folder_names.h"
#include "builder/driver/solution_folder.h"
#include "builder/update/design_lock.h"
#include "builder/update/file_references.h"
#include "builder/update/key_paths.h"
#include "builder/update/reference_plan.h"
#include "builder/update/update_phase.h"
#include "engine/vorm.h"
#include "shell/headless/exit_status.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

struct DryRunState {
  bool asked = false;
  int status = kExitStartFailed;
};

DryRunState& DryRun() {
  static DryRunState state;
  return state;
}

// What the update phase would do to the copy of file `index`, in its order: the options
// record, the design lock, the references. The source is read, the copy does not exist.
void PlanFile(int32_t index, const RewritePasses& normalize, const RewritePasses& rename) {
  ObserveFile(index);
  if (BuildStoresOptionsRecord()) {
    KeyPath record;
    ClearKeyPath(record);
    (void)AppendByteComponent(record, 2);   // a fresh path: short components always fit
    (void)AppendByteComponent(record, 77);  // a fresh path: short components always fit
    ObserveRecord(record, RecordChange::kWritten);
  }
  // The engine keeps a reference to the spec while the file is open.
  FileSpec spec;
  std::memcpy(&spec, &LockEntries()[index], sizeof spec);
  UnlockEntries();
  EngineId db = 0;
  LocalGetNewId(&db);
  if (db == 0) {
    return;
  }
  OpenFileRecord file;
  if (LocalOpen(db, &spec, &file, kOpenReadOnly) == kNoErr) {
    if (Solution().removeAccess != 0) {
      // A file the lock would fail on fails the build's update phase, which a dry run does
      // not predict; the plan lists the records the lock would change before that.
      (void)PlanDesignLock(db);
    }
    PlanFileReferences(db, normalize, rename);
    LocalClose(db);
  }
  LocalFreeId(db);
}

// Plans where FinishSolution builds; its answer is never "built", so nothing after the
// hand-off takes the run for a build.
int16_t PlanSolution(void* owner) {
  DryRunState& state = DryRun();
  state.asked = true;
  BuildReport* report = CurrentBuildReport();
  TakeReportedOptions();
  BeginReportedPhases();
  const OSErr opened = CheckSolutionFiles();
  if (opened != kNoErr) {
    ShowBuildError(owner, opened);
    state.status = kExitBuildFailed;
    EndReportedPhases();
    return kFinishFailed;
  }
  char folder[kPathBufferSize];
  const OSErr named = PlanSolutionFolder(folder);
  if (named != kNoErr) {
    // As the build stops before making anything: its start fails.
    ShowBuildError(owner, named);
    state.status = kExitStartFailed;
    EndReportedPhases();
    return kFinishFailed;
  }
  if (!CheckNamesInFolder(owner, folder)) {
    state.status = kExitStartFailed;
    EndReportedPhases();
    return kFinishFailed;
  }
  report->folder = folder;
  RewritePasses normalize, rename;
  MakeNormalizePasses(&normalize);
  MakeRenamePasses(&rename);
  SetBuildObserver(ReportObserver());
  for (int32_t index = Solution().fileCount - 1; index >= 0; --index) {
    PlanFile(index, normalize, rename);
  }
  SetBuildObserver(nullptr);
  EndReportedPhases();
  state.status = kExitBuilt;
  return kFinishFailed;
}

const char* FileName(const BuildReport& report, int32_t index) {
  if (!report.options || index < 0 || index >= static_cast<int32_t>(report.options->files.size())) {
    return "?";
  }
  return report.options->files[static_cast<size_t>(index)].newName.c_str();
}

}  // namespace

const BuildHandOff* DryRunHandOff() {
  static BuildHandOff handOff = [] {
    BuildHandOff h;
    h.finishSolution = PlanSolution;
    h.showBuildError = ShowBuildError;
    h.withoutAuto = true;
    return h;
  }();
  return &handOff;
}

int DryRunStatus() {
  if (Solution().startRefused || !DryRun().asked) {
    return kExitStartFailed;
  }
  return DryRun().status;
}

void PrintDryRunPlan(std::FILE* to, const BuildReport& report, int status) {
  std::fprintf(to, "Dry run: nothing is created.\n");
  if (status == kExitBuilt && report.folder) {
    std::fprintf(to, "Folder: %s\n", report.folder->c_str());
  }
  if (report.options && status == kExitBuilt) {
    std::fprintf(to, "Files:\n");
    for (const ReportedSolutionFile& file : report.options->files) {
      std::fprintf(to, "  %s -> %s%s\n", file.path.c_str(), file.newName.c_str(),
                   file.primary ? " (primary)" : "");
    }
    std::fprintf(to, "References rewritten: %zu\n", report.references.size());
    for (const ReportedReference& r : report.references) {
      std::fprintf(to, "  %s [32,5,%s]: \"%s\" -> \"%s\"", FileName(report, r.fileIndex),
                   r.key.c_str(), r.before.name.c_str(), r.after.name.c_str());
      if (r.after.relativePath) {
        std::fprintf(to, ", relative path \"%s\"", r.after.relativePath->c_str());
      }
      std::fprintf(to, "\n");
    }
    std::fprintf(to, "Records written or removed: %zu\n", report.records.size());
    for (const ReportedRecord& r : report.records) {
      std::fprintf(to, "  %s [%s] %s\n", FileName(report, r.fileIndex), r.path.c_str(),
                   r.change == RecordChange::kWritten ? "written" : "removed");
    }
  }
  if (!DryRun().asked && !Solution().startRefused) {
    // Without a path the intake reads no options file, so no start check says why.
    std::fprintf(to, "No database file was given: there is nothing to build.\n");
  }
  const char* verdict = status == kExitBuilt         ? "the build would start"
                        : status == kExitBuildFailed ? "the opening check failed"
                                                     : "the start would fail";
  std::fprintf(to, "Result: %s (exit status %d)\n", verdict, status);
}
