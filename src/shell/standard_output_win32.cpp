#include "shell/standard_output.h"

void HoldClosedStandardStreams() {}
