// How the user cancels a build. The Windows program polls the Escape key (held down now, or
// the first key press waiting in the thread's queue); the native build takes a SIGINT, a
// SIGTERM or a SIGHUP, or an Escape typed on a terminal standard input. CancelRequested
// (build_driver.h) asks the substituted source when a test set one, else the
// platform.
#pragma once

#include "builder/driver/build_state.h"

// Null restores the platform's check.
void SetCancelSource(CancelSource source);

// Called by FinishSolution around a build: natively they install the signal handler and put
// a terminal standard input into a mode where a lone Escape can be read without waiting,
// and put both back afterwards. On Windows they do nothing.
void ArmCancelCheck();
void DisarmCancelCheck();

// The platform's answer. Natively it waits only after an Escape was read, for the rest of a
// key's escape sequence (a tenth of a second for a byte that does not come).
[[nodiscard]] bool PlatformCancelRequested();
