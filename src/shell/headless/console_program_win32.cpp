// The Windows console program zuzararur-cli.exe: the headless front end (headless_program.h)
// with the native program's flags, output and exit codes, for scripts and pipelines, beside
// the wizard's Zuzararur.exe and built from the same libraries. What differs from the
// Windows program is chosen here at start-up: the arguments come from the C runtime's wide
// argv (console_arguments.h) rather than the drive-letter rule of the Windows program's
// command-line text; the progress is lines on standard error instead of the dialog, and
// every message a line on standard error instead of a message box, so that nothing waits
// for a click nobody can give; Ctrl+C, Ctrl+Break and the console's close, log-off and
// shut-down cancel a build (console_cancel.h).
#include <windows.h>

#include "builder/progress/build_progress_lines.h"
#include "services/user_message.h"
#include "shell/headless/console_arguments.h"
#include "shell/headless/console_cancel.h"
#include "shell/headless/exit_status.h"
#include "shell/headless/headless_program.h"
#include "shell/headless/headless_program_name.h"

// The C runtime expands no wildcards in the arguments (a MinGW runtime can be built to): a
// Windows path cannot hold "*" or "?", a console program's arguments come as typed, and an
// expansion's order would choose the primary file.
extern "C" {
int _dowildcard = 0;
}

int wmain(int count, wchar_t** wide) {
  SetHeadlessProgramName("zuzararur-cli");
  // A drive without its medium (a card reader, an empty disc drive) fails the file call that
  // touches it, which the tool reports, instead of the system asking in a box of its own for
  // the medium to be put in.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  ShowProgressAsLines();
  SetUserMessageSink(WriteUserMessageLine, nullptr);
  ArmConsoleCancel();
  ConsoleArguments arguments;
  if (!arguments.Take(count - 1, wide + 1)) {
    return kExitStartFailed;
  }
  const int status = RunHeadlessProgram(arguments.count(), arguments.texts());
  // A close of the console window, a log-off or a shut-down waits in the handler for this.
  NoteConsoleRunEnded();
  return ConsoleCancelPressed() ? kExitCancelled : status;
}
