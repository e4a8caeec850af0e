// The headless front end that the native program and the Windows console program share: the
// flags, the intake, an unattended build and what it prints, and the exit status.
#pragma once

#include <cstdint>

// Runs the headless program on `count` arguments (without the program's name) and returns its
// exit status (exit_status.h). The caller splits its command line into arguments; where the
// platform's intake needs them full, the paths among them are made so here (headless_paths.h).
[[nodiscard]] int RunHeadlessProgram(int32_t count, const char* const* arguments);
