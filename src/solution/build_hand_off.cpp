/*
 * Keeps the process's one BuildHandOff and forwards build calls through its function pointers; a
 * null pointer gives kFinishFailed for a build and no message for an error.
 */
#include "solution/build_hand_off.h"

namespace {

BuildHandOff& HandOff() {
  static BuildHandOff handOff;
  return handOff;
}

}  // namespace

void SetBuildHandOff(const BuildHandOff& handOff) {
  HandOff() = handOff;
}

bool HandOffWithoutAuto() {
  return HandOff().withoutAuto;
}

int16_t HandOffBuild(void* owner) {
  return HandOff().finishSolution != nullptr ? HandOff().finishSolution(owner) : kFinishFailed;
}

void HandOffBuildError(void* owner, OSErr code) {
  if (HandOff().showBuildError != nullptr) {
    HandOff().showBuildError(owner, code);
  }
}
