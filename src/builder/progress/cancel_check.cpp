#include "builder/progress/cancel_check.h"

#include "builder/driver/build_driver.h"

void SetCancelSource(CancelSource source) {
  Build().cancelSource = source;
}

bool CancelRequested() {
  const CancelSource source = Build().cancelSource;
  return source != nullptr ? source() : PlatformCancelRequested();
}
