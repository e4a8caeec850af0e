#include "builder/driver/build_observer.h"

namespace {

struct ObservationState {
  const BuildObserver* observer = nullptr;
  int32_t fileIndex = -1;
};

ObservationState& Observation() {
  static ObservationState state;
  return state;
}

}  // namespace

void SetBuildObserver(const BuildObserver* observer) {
  Observation().observer = observer;
  Observation().fileIndex = -1;
}

bool ObservingReferences() {
  return Observation().observer != nullptr && Observation().observer->referenceRewritten != nullptr;
}

void ObservePhase(int16_t phase) {
  const BuildObserver* observer = Observation().observer;
  if (observer != nullptr && observer->phaseStarted != nullptr) {
    observer->phaseStarted(observer->context, phase);
  }
}

void ObserveFile(int32_t fileIndex) {
  Observation().fileIndex = fileIndex;
}

void ObserveReferenceRewrite(ReferenceRewrite* rewrite) {
  const BuildObserver* observer = Observation().observer;
  if (observer != nullptr && observer->referenceRewritten != nullptr) {
    rewrite->fileIndex = Observation().fileIndex;
    observer->referenceRewritten(observer->context, *rewrite);
  }
}

void ObserveRecord(const uint8_t* keyPath, RecordChange change) {
  const BuildObserver* observer = Observation().observer;
  if (observer != nullptr && observer->recordChanged != nullptr) {
    observer->recordChanged(observer->context, Observation().fileIndex, keyPath, change);
  }
}
