// Ctrl+C and Ctrl+Break in the Windows console program: a cancel, as SIGINT is natively. The
// handler only records the key; the build sees it at its next cancel check (the program's
// cancel source, cancel_check.h), so a cancelled build removes its folder and the program
// exits 130. Decision: the Escape key is not watched. The Windows program's check asks for
// the key's state across the whole desktop, which in a console program would let an Escape
// typed into any other window stop a pipeline's build.
// Decision: the handler stays for the whole run, and a key pressed outside a build (during
// the intake, say) ends the run with 130 once that short step is done, instead of killing
// the process there; a build started after it is cancelled at its first check, before it
// has written a file. Closing the console window, logging off and shutting down are left to
// the system's default, which ends the process.
#pragma once

#include <cstdint>

// Installs the handler and makes the recorded key the build's cancel source.
void ArmConsoleCancel();
// True when Ctrl+C or Ctrl+Break was pressed at any time since ArmConsoleCancel.
[[nodiscard]] bool ConsoleCancelPressed();

// What the handler does with a console control event: records Ctrl+C and Ctrl+Break (true,
// handled), leaves every other event to the next handler (false).
[[nodiscard]] bool RecordConsoleControl(uint32_t event);
