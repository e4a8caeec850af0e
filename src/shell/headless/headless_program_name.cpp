/*
 * Holds the program's name as a bare pointer, so the string set must outlive its use.
 */
#include "shell/headless/headless_program_name.h"

namespace {

const char* programName = "zuzararur";

}  // namespace

void SetHeadlessProgramName(const char* name) {
  programName = name;
}

const char* HeadlessProgramName() {
  return programName;
}
