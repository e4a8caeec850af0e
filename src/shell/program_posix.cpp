// The headless native program: its arguments are the process's, as the shell split them.
#include "shell/headless_program.h"

int main(int argc, char** argv) {
  return RunHeadlessProgram(argc - 1, argv + 1);
}
