// The builder (zuz_builder): the build driver, its phases (copy, update, design lock,
// runtime, verification) and the progress it shows; it uses the solution description and the
// libraries below it (log, services, string table, engine, file layer).
//
// Its folders: driver/ runs a build (this header, its entry points); update/ rewrites the
// copies (file references, design lock, options record); runtime/ writes and checks the
// stand-alone runtime; progress/ shows the build's progress and takes a cancel
// (build_progress.h); the copy and the verification of the databases stand at the top.
//
// The driver folder: FinishSolution (finish_solution.cpp) checks the files open, makes the
// folder and hands over to the phases in order (build_solution.cpp, build_driver_steps.h);
// the folder is named, made and removed by solution_folder.h, folder_names.h checks the
// names the build gives its files there, and folder_ops.h holds the platform's folder
// calls. Beside them: the build's state (build_state.h), its clock (build_clock.h), the
// error message (build_error.h) with the file it names (build_subject.h), the error log's
// lines (build_log.h) and the observer a report listens through (build_observer.h).
//
// Its entry points as the wizard and the shell call them; the solution description reaches
// FinishSolution and ShowBuildError only through solution/build_hand_off.h.
#pragma once

#include <cstdint>

#include "fslayer/result_codes.h"
#include "solution/build_hand_off.h"  // kFinishBuilt, kFinishFailed: FinishSolution's answers

// How the last FinishSolution ended, finer than its answer: the headless program's exit
// status follows it.
enum : int16_t {
  kBuildNotRun = 0,      // no build has been asked for
  kBuildBuilt = 1,       // the solution folder is complete
  kBuildNotStarted = 2,  // refused before anything was created (a file that will not open,
                         // no folder that can be made)
  kBuildFailed = 3,      // a phase failed; the folder is removed
  kBuildCancelled = 4,   // the user cancelled (-128); the folder is removed
};

// Builds the solution; `owner` is the wizard page that pressed Finish, or null when an
// options file started the build.
[[nodiscard]] int16_t FinishSolution(void* owner);

// The wizard around the page a build starts from (Finish, or an options file with the auto
// option dropped on the files page), as the build works it: hidden while the build runs, and
// told when the build refuses to finish. The builder stands below the wizard, so the wizard
// fills this in over its page interface and sets it for as long as its handler may start a
// build; `page` is handed to both calls, and a null call does nothing.
struct BuildWizard {
  void* page = nullptr;
  void (*hide)(void* page) = nullptr;
  void (*refuseFinish)(void* page) = nullptr;
};
// The wizard the builds from now on work, or null for none (a build that an options file on
// the command line starts, the headless programs). Kept by pointer: the caller keeps it alive
// until it sets another.
void SetBuildWizard(const BuildWizard* wizard);
// The outcome of the last FinishSolution (kBuildNotRun before the first).
int16_t LastBuildOutcome();
// The solution folder the last build made, "1-" rule applied, with the separator at its end;
// empty when it made none. After a build that failed or was cancelled it names the folder
// that build removed.
[[nodiscard]] const char* BuiltSolutionFolder();
// The build error message for `code` with the current phase number, over `owner`.
void ShowBuildError(void* owner, OSErr code);
// True when the user asked to cancel (the Escape key); never waits.
[[nodiscard]] bool CancelRequested();
// The build's cancel status, which the engine's cancel check sets to -128.
void SetBuildCancelStatus(int16_t status);
