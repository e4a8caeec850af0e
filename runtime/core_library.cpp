// A program library of the runtime (resource 3). It carries the same placeholders as the
// executable, but the tool copies it unchanged, so its placeholders stay as built.
#include "stamped_values.h"

extern "C" __declspec(dllexport) void QBCoreStampedValues(StampedValues* values) {
  ReadStampedValues(values);
}
