// The Windows program. Until the wizard exists, it runs the start-up and the command-line
// intake (an options file that asks for it builds the solution there) and ends.
#include <windows.h>

#include "shell/startup.h"

namespace {

// Our exit code when the program ends without a quit message: 0. A successful unattended
// build posts the quit message with 1, which is then the exit code.
int ExitCodeOfQueue() {
  MSG message;
  if (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    return static_cast<int>(message.wParam);
  }
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR text, int) {
  CommandLine commandLine;
  commandLine.text = text != nullptr ? text : "";
  if (!InitApplication(instance, commandLine)) {
    return 0;
  }
  const int exitCode = ExitCodeOfQueue();
  DisposeApplication();
  return exitCode;
}
