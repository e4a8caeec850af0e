#include "shell/system_support.h"

// Our mapping of the version test to a system without Windows version numbers: every
// system this build compiles for is new enough.
bool IsSupportedSystem() {
  return true;
}
void StartComponentLibrary() {}
void StopComponentLibrary() {}
