// The headless program's --dry-run: everything a build does up to and including its opening
// check (the intake, the options file, the start check of an unattended build, every file
// opened read-only), then the plan of the build instead of the build. Nothing is created: no
// folder, no error log (a dry run keeps none), and the user's files are only read.
#pragma once

#include <cstdio>

#include "shell/headless/build_report.h"
#include "solution/build_hand_off.h"

// The hand-off InitApplication is given for a dry run: asked with the auto option or
// without it, it plans into the current report (StartBuildReport first) and builds nothing.
const BuildHandOff* DryRunHandOff();
// After the start: 0 when the build would start, 1 when the opening check failed, 2 when
// the start would fail (an argument, the options file, the start check, no folder name).
int DryRunStatus();
// The plan as lines for a person: the folder, each file's old and new name, each reference
// and record, and the verdict.
void PrintDryRunPlan(std::FILE* to, const BuildReport& report, int status);
