// The solution description's way to the build. An options file with the auto option starts
// a build, and a path too long for the file list is refused with the build's error message;
// the builder does both, but it stands above this library, so the shell hands its entry
// points in at start-up and this library never calls the builder itself.
#pragma once

#include <cstdint>

#include "fslayer/result_codes.h"

// The answers of a build (FinishSolution's): 1 when the solution was built (the program then
// ends), 0 when it was not.
inline constexpr int16_t kFinishBuilt = 1;
inline constexpr int16_t kFinishFailed = 0;

struct BuildHandOff {
  int16_t (*finishSolution)(void* owner) = nullptr;           // builds; kFinishBuilt or not
  void (*showBuildError)(void* owner, OSErr code) = nullptr;  // the build error message
  // A dry run's hand-off plans rather than builds, and is asked without the auto option
  // too: the options file's start check then runs as for an unattended build.
  bool withoutAuto = false;
};

// Kept for the life of the process; InitApplication sets the builder's.
void SetBuildHandOff(const BuildHandOff& handOff);

// True when the hand-off set is asked without the auto option (a dry run's).
[[nodiscard]] bool HandOffWithoutAuto();
// Builds the solution through the hand-off; kFinishFailed, building nothing, when none is set.
[[nodiscard]] int16_t HandOffBuild(void* owner);
// Shows the build error message for `code` over `owner`; nothing when no hand-off is set.
void HandOffBuildError(void* owner, OSErr code);
