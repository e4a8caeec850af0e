/*
 * Answers yes, so RunHeadlessProgram makes the paths full before acting on the request.
 */
#include "shell/headless_paths.h"

bool HeadlessPathsMustBeFull() {
  return true;
}
