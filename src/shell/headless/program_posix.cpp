// The headless native program: its arguments are the process's, as the shell split them.
#include "shell/headless/headless_program.h"
#include "shell/headless/standard_output.h"

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  return RunHeadlessProgram(argc - 1, argv + 1);
}
