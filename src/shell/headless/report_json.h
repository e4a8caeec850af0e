// The report of a run (build_report.h) as JSON, in the form the README's "The report"
// section gives. Texts are the tool's bytes (paths, and names in the Windows character
// set); a byte sequence that is no UTF-8 is written as U+FFFD, so the file always parses.
#pragma once

#include <string>

#include "shell/headless/build_report.h"

std::string ReportJson(const BuildReport& report);
// Writes the JSON to `path` (services/output_target.h: opened and cut, never made anew);
// false when it cannot be written.
[[nodiscard]] bool WriteReportJson(const BuildReport& report, const char* path);
