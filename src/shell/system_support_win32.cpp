#include <objbase.h>
#include <windows.h>

#include "shell/system_support.h"

bool IsSupportedSystem() {
  // The major version is the low byte of GetVersion's answer.
  return LOBYTE(LOWORD(GetVersion())) >= 4;
}

void StartComponentLibrary() {
  CoInitialize(nullptr);
}
void StopComponentLibrary() {
  CoUninitialize();
}
