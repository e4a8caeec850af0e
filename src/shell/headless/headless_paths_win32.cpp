/*
 * Answers yes, so paths are made full before the intake.
 */
#include "shell/headless/headless_paths.h"

bool HeadlessPathsMustBeFull() {
  return true;
}
