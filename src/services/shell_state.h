// The process-wide state the shell sets up at start-up (the program's module, the command
// line) and the layers above the services read or keep (the welcome flag), in one place so
// that tests can start and dispose of it.
#pragma once

#include <cstdint>

// The command line as the platform hands it over: the Windows program gets one text in which
// the paths follow one another; the native build gets them already split (argv).
struct CommandLine {
  const char* text = "";                   // Windows
  int32_t argumentCount = 0;               // native
  const char* const* arguments = nullptr;  // native, argumentCount paths
};

struct ShellState {
  void* instance = nullptr;  // the program's module, for strings, dialogs and resources
  CommandLine commandLine;   // kept unchanged for the life of the process
  uint8_t welcome = 1;       // 1: the wizard opens on the welcome page; 0: on the customize page
};

ShellState& Shell();
