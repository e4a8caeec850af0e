#include "shell/headless/standard_output.h"

void HoldClosedStandardStreams() {}
