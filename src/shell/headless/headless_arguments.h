// The headless program's command line: flags beginning with "--" (and "-h"), and the paths.
// Database paths and the options file stay positional, as on the Windows program's command
// line; "--" ends the flags, so a path that begins with "--" can still be given after it.
#pragma once

#include <cstdint>
#include <cstdio>

enum class HeadlessRequest : uint8_t {
  kRun,      // take the paths (and build, with Auto=1)
  kHelp,     // --help, -h: the usage on standard output
  kVersion,  // --version: one line, the tool's name and version
  kUnusable  // an unknown flag or a flag without its value: a failed start
};

struct HeadlessArguments {
  HeadlessRequest request = HeadlessRequest::kRun;
  bool strict = false;               // --strict: options-file warnings refuse the start
  const char* logPath = nullptr;     // --log FILE: the error log goes there
  const char* reportPath = nullptr;  // --report FILE: the JSON report goes there
  bool dryRun = false;               // --dry-run: the plan instead of the build
  const char* badFlag = nullptr;     // the flag that made the command line unusable
  int32_t pathCount = 0;             // the paths, in their order, without the flags
  const char** paths = nullptr;      // the caller's array, room for every argument
};

// Splits `count` arguments (argv without the program's name) into flags and paths; `paths`
// must have room for `count` entries. The first --help or --version wins over what follows;
// an unusable flag wins over both, since the user's command line is wrong whatever it asks.
void ParseHeadlessArguments(int32_t count, const char* const* arguments, const char** paths,
                            HeadlessArguments* out);

// The usage: what the program takes, its flags, its exit codes and where the log goes.
void PrintHeadlessUsage(std::FILE* to);
// "zuzararur 6.0.0" and a line end.
void PrintHeadlessVersion(std::FILE* to);
