// The build's process-wide state, kept beside the solution description and in one place so
// that tests can reset it: the phase number the error message shows, the cancel status the
// engine's cancel check sets, the solution folder the build made, the copy buffer, the
// wizard a page lends the build, and the clock and cancel source that tests substitute.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"
#include "fslayer/result_codes.h"

inline constexpr int32_t kCopyBlockSize = 16000;

// The progress kinds of SetBuildProgress (kBuildProgressRuntime is the runtime writer's).
enum : int16_t { kBuildProgressCopy = 1, kBuildProgressUpdate = 2 };

using BuildClock = uint32_t (*)();
using CancelSource = bool (*)();
// Told each phase number as a step sets it (benchmarks time the phases with it).
using PhaseObserver = void (*)(int16_t phase);
struct BuildWizard;  // build_driver.h

struct BuildState {
  // 0 until the first build step sets it; keeps the last value set.
  int16_t phase = 0;
  // Cleared before each compaction; -128 once the engine's cancel check saw a cancel.
  int16_t cancelStatus = 0;
  // The code the last build's phases ended with (0: built, -128: cancelled), and how the
  // last FinishSolution ended (build_driver.h).
  OSErr phasesResult = 0;
  int16_t outcome = 0;
  // Null: the tick count of the File system layer.
  BuildClock clock = nullptr;
  // Null: the platform's own check (the Escape key, natively also SIGINT, SIGTERM, SIGHUP).
  CancelSource cancelSource = nullptr;
  PhaseObserver phaseObserver = nullptr;
  // Null: no wizard around the build (SetBuildWizard).
  const BuildWizard* wizard = nullptr;
  // The solution folder this build made (solution_folder.h): the location's spec whose
  // directory names the folder, with the separator at its end; empty until one is made. Its
  // name is scratch space for the phases, which name each file in the folder through it.
  // The solution's location itself stays as the user chose it.
  FileSpec folder = {};
  // The file the current step works on, for the build error message (build_subject.h).
  char subject[kPathBufferSize + 32] = {};
  uint8_t copyBuffer[kCopyBlockSize] = {};
};

BuildState& Build();
// Back to the state of a process that has run no build; keeps the substituted clock,
// cancel source and observer, and the wizard its page set.
void ResetBuildState();

int16_t BuildCancelStatus();
