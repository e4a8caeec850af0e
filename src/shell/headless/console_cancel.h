// Ctrl+C and Ctrl+Break in the Windows console program: a cancel, as SIGINT is natively. The
// handler only records the key; the build sees it at its next cancel check (the program's
// cancel source, cancel_check.h), so a cancelled build removes its folder and the program
// exits 130. The Escape key is not watched: the Windows program's check asks for the key's
// state across the whole desktop, which in a console program would let an Escape typed into
// any other window stop a pipeline's build.
// The handler stays for the whole run, so that a key pressed outside a build (during the
// intake, say) ends the run with 130 once that short step is done, instead of killing the
// process there; a build started after it is cancelled at its first check, before it has
// written a file.
//
// Closing the console window, logging off and shutting down end the process as soon as the
// handler returns (and, for a close, after about five seconds in any case), which would
// leave a half-built folder. They cancel the build as Ctrl+C does, and the handler then
// holds the system off until the program has finished its run (the folder removed) or
// kEndingWait has passed, whichever comes first. Log-off and shut-down reach the handler
// only in a program without windows; this one has some (message boxes, the Escape check's
// library), so a hidden window of its own answers WM_ENDSESSION the same way.
#pragma once

#include <cstdint>

// Below the five seconds the system gives a console program to answer a close.
inline constexpr uint32_t kEndingWait = 4500;

// Installs the handler and the session-end window and makes the recorded key the build's
// cancel source.
void ArmConsoleCancel();
// True when Ctrl+C, Ctrl+Break or one of the ending events came at any time since
// ArmConsoleCancel.
[[nodiscard]] bool ConsoleCancelPressed();
// The run is over and its folder dealt with: a handler waiting on an ending event may let
// the system end the process now.
void NoteConsoleRunEnded();

// What the handler does with a console control event: records Ctrl+C and Ctrl+Break (true,
// handled at once); records a close, log-off or shut-down and waits, at most `wait`
// milliseconds, for NoteConsoleRunEnded (true); leaves any other event to the next handler
// (false). The seam tests deliver events through.
[[nodiscard]] bool RecordConsoleControl(uint32_t event, uint32_t wait = kEndingWait);
