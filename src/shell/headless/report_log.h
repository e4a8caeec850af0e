// The error log as the report gives it: its path, its entries read back from the file, why
// no log was kept and how many entries could not be written. Apart from the gathering
// (build_report.cpp): it reads the log's file, through the file layer, once the run is over.
#pragma once

#include "log/error_log.h"
#include "shell/headless/build_report.h"

// Puts the log of `log` into the report: the entries only when the log is a plain file of
// this run's own (not a device, a pipe or a standard stream, which cannot be read back), as
// far as the file can be read; none when it cannot be opened.
void ReadReportedLog(const ErrorLogState& log, BuildReport* report);
