#include <cstring>

#include "builder/driver/build_clock.h"
#include "builder/driver/build_driver.h"
#include "builder/driver/build_driver_steps.h"
#include "builder/driver/build_state.h"
#include "builder/driver/build_subject.h"
#include "builder/driver/folder_names.h"
#include "builder/driver/solution_folder.h"
#include "builder/progress/build_progress.h"
#include "builder/progress/cancel_check.h"
#include "engine/vorm.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// The progress dialog is on screen this long before anything else happens.
constexpr uint32_t kOpeningWait = 3000;

// The wizard around the page the build started from, when a page set one (SetBuildWizard).
void HideWizard() {
  const BuildWizard* wizard = Build().wizard;
  if (wizard != nullptr && wizard->hide != nullptr) {
    wizard->hide(wizard->page);
  }
}

// Said where the build refuses to finish before anything was made. It changes nothing the
// user sees (PagePort::RefuseFinish): the page's own answer to Finish refuses it, and the
// wizard gives that answer after the build has returned, over whatever this set.
void RefuseFinish() {
  const BuildWizard* wizard = Build().wizard;
  if (wizard != nullptr && wizard->refuseFinish != nullptr) {
    wizard->refuseFinish(wizard->page);
  }
}

int16_t BuildInNewFolder(void* owner) {
  // What the names alone tell is refused before anything is made: a database that would get
  // a runtime file's or a temporary copy's name, a path that cannot be made.
  char planned[kPathBufferSize];
  if (PlanSolutionFolder(planned) == kNoErr && !CheckNamesInFolder(owner, planned)) {
    RefuseFinish();
    Build().outcome = kBuildNotStarted;
    return kFinishFailed;
  }
  // When no folder can be made (none of the 1000 names free, or the location refuses it), or
  // the location and name leave no room for the files' paths, the build stops before
  // anything is created and shows the build error with the cause: -37 (IDS_PATH_TOO_LONG)
  // for a path that is too long, else the last attempt's code.
  SetBuildSubject(nullptr);  // each refused folder names itself
  const OSErr made = MakeSolutionFolder();
  if (made != kNoErr) {
    ShowBuildError(owner, made);
    RefuseFinish();
    Build().outcome = kBuildNotStarted;
    return kFinishFailed;
  }
  if (BuildSolution(owner)) {
    Build().outcome = kBuildBuilt;
    PostBuildQuit();
    return kFinishBuilt;
  }
  // The folder is kept in the build's state and the location was never changed, so a
  // second Finish builds beside the files again rather than inside a folder that no longer
  // exists.
  Build().outcome = Build().phasesResult == kErrCancelled ? kBuildCancelled : kBuildFailed;
  return kFinishFailed;
}

}  // namespace

OSErr CheckSolutionFiles() {
  EngineId id = 0;
  LocalGetNewId(&id);
  if (id == 0) {
    return kErrNoMemory;
  }
  OSErr result = kNoErr;
  for (int32_t index = Solution().fileCount - 1; index >= 0 && result == kNoErr; --index) {
    // The engine holds on to the spec while the file is open: it lives here, not in the
    // list's movable block, and what the open learnt about the file is written back.
    SetBuildSubjectEntry(index, false);
    FileSpec spec;
    std::memcpy(&spec, &LockEntries()[index], sizeof spec);
    UnlockEntries();
    OpenFileRecord file;
    result = LocalOpen(id, &spec, &file, kOpenReadOnly);
    if (result == kNoErr) {
      LocalClose(id);
      std::memcpy(&LockEntries()[index], &spec, sizeof spec);
      UnlockEntries();
    }
  }
  LocalFreeId(id);
  return result;
}

int16_t FinishSolution(void* owner) {
  // -128 afterwards only when this build was cancelled (BuildSolution sets it).
  SetBuildCancelStatus(kNoErr);
  Build().folder = FileSpec{};  // none until this build makes one
  HideWizard();
  OpenProgressDialog();
  ArmCancelCheck();
  WaitForProgressDisplay(BuildTickCount(), kOpeningWait);

  int16_t result = kFinishFailed;
  const OSErr opened = CheckSolutionFiles();
  if (opened != kNoErr) {
    ShowBuildError(owner, opened);
    RefuseFinish();
    Build().outcome = kBuildNotStarted;
  } else {
    ShowWaitCursor();
    result = BuildInNewFolder(owner);
  }
  DisarmCancelCheck();
  CloseProgressDialog();
  return result;
}
