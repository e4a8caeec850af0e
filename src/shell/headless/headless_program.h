// shell/headless/ holds the headless front end, the program without windows for scripts and
// pipelines, apart from the start-up proper (shell/startup.h) that every program shares:
// - the command line: the flags (headless_arguments.h), the paths made full where the
//   platform's intake needs it (headless_paths.h), the files --log and --report name
//   (output_targets.h);
// - the run: this header, the account of a gathered solution (solution_summary.h), standard
//   output as the carrier of the result (standard_output.h), the exit status (exit_status.h)
//   and the program's name (headless_program_name.h);
// - the report and the dry run: report_run.h around the run; build_report.h, which gathers
//   the report, with the files it gathers from (report_text.h, report_options.h,
//   report_files.h, report_log.h); the report as JSON (report_json.h); the plan (dry_run.h);
// - two of the tool's three entry points: program_posix.cpp, the native program, and
//   console_program_win32.cpp, the Windows console program, with its arguments
//   (console_arguments.h) and its Ctrl+C (console_cancel.h). The third, the Windows wizard
//   program, is shell/program_win32.cpp.
//
// The headless front end that the native program and the Windows console program share: the
// flags, the intake, an unattended build and what it prints, and the exit status.
#pragma once

#include <cstdint>

// Runs the headless program on `count` arguments (without the program's name) and returns its
// exit status (exit_status.h). The caller splits its command line into arguments; where the
// platform's intake needs them full, the paths among them are made so here (headless_paths.h).
[[nodiscard]] int RunHeadlessProgram(int32_t count, const char* const* arguments);
