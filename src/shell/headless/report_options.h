// The options and the solution's files as the report gives them: what the intake read, and
// the name each file gets in the solution folder. Apart from the gathering (build_report.cpp),
// since it reads the solution's state rather than what the builder tells.
#pragma once

#include "shell/headless/build_report.h"

// The options and files as they stand now, before a build changes the location into the
// folder. Without a runtime the build names its files with the ".qb5" extension whatever was
// typed, so this sets the solution's extension to it, as the build will; the extension as
// typed is given first.
ReportedOptions GatherReportedOptions();
