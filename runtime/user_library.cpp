/*
 * Hands out the stamped values of this library's own placeholders.
 */
#include "user_library.h"

extern "C" __declspec(dllexport) void QBUserStampedValues(StampedValues* values) {
  ReadStampedValues(values);
}
