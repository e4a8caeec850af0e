#include "builder/driver/build_observer.h"

namespace {

struct ObserverState {
  const BuildObserver* observer = nullptr;
  int32_t fileIndex = -1;
};

ObserverState& State() {
  static ObserverState state;
  return state;
}

}  // namespace

void SetBuildObserver(const BuildObserver* observer) {
  State().observer = observer;
  State().fileIndex = -1;
}

bool ObservingReferences() {
  return State().observer != nullptr && State().observer->referenceRewritten != nullptr;
}

void ObservePhase(int16_t phase) {
  const BuildObserver* observer = State().observer;
  if (observer != nullptr && observer->phaseStarted != nullptr) {
    observer->phaseStarted(observer->context, phase);
  }
}

void ObserveFile(int32_t fileIndex) {
  State().fileIndex = fileIndex;
}

void ObserveReferenceRewrite(ReferenceRewrite* rewrite) {
  const BuildObserver* observer = State().observer;
  if (observer != nullptr && observer->referenceRewritten != nullptr) {
    rewrite->fileIndex = State().fileIndex;
    observer->referenceRewritten(observer->context, *rewrite);
  }
}

void ObserveRecord(const uint8_t* keyPath, RecordChange change) {
  const BuildObserver* observer = State().observer;
  if (observer != nullptr && observer->recordChanged != nullptr) {
    observer->recordChanged(observer->context, State().fileIndex, keyPath, change);
  }
}
