// The Windows program: start-up and the command-line intake (an options file that asks for
// it builds the solution there), the wizard with the message loop, and shutdown.
#include <windows.h>

#include "shell/startup.h"
#include "wizard/win32/wizard_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR text, int showCommand) {
  CommandLine commandLine;
  commandLine.text = text != nullptr ? text : "";
  if (!InitApplication(instance, commandLine)) {
    return 0;
  }
  const int exitCode = RunWizard(showCommand);
  DisposeApplication(DisposeWizard);
  return exitCode;
}
