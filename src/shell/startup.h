// The shell (zuz_shell), on top of every library: start-up, the command-line intake, shutdown
// and the two programs; the Windows program also links the wizard.
//
// Start-up and shutdown of the whole program, and the command-line intake.
#pragma once

#include "services/shell_state.h"
#include "solution/build_hand_off.h"

// What a front end may change in the start-up: the hand-off a build started by the options
// file goes through (null: the builder's FinishSolution and ShowBuildError), and whether the
// run keeps no error log at all (a dry run, which creates nothing).
struct StartupChoices {
  const BuildHandOff* build = nullptr;
  bool keepNoLog = false;
};

// Starts every layer in order and takes the command line. False when the program must end
// at once (an old system, or a layer that did not start); nothing is undone then.
[[nodiscard]] bool InitApplication(void* instance, const CommandLine& commandLine,
                                   const StartupChoices& choices = {});
// Stops the error log (with its notice unless the auto option is on), the engine, the
// cache, the File system layer and the component library, then lets the window parts go
// (the wizard's fonts and script list, given by the Windows program; none natively), and
// frees the solution's lists last.
void DisposeApplication(void (*disposeWindowParts)() = nullptr);

// Takes the database files named on the command line into the file list and hands the last
// path that is not a database to the options file reader.
void TakeCommandLine(const CommandLine& commandLine);
