/*
 * Looks up the cancel source in the build state at each check, so substitutions apply immediately.
 */
#include "builder/cancel_check.h"

#include "builder/build_driver.h"

void SetCancelSource(CancelSource source) {
  Build().cancelSource = source;
}

bool CancelRequested() {
  const CancelSource source = Build().cancelSource;
  return source != nullptr ? source() : PlatformCancelRequested();
}
