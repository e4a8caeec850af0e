/*
 * Sorts the command line in one left-to-right pass into flags, recorded in the caller's struct,
 * and paths, packed into the caller's array; it also prints the usage and version texts. No string
 * is copied: the stored paths, values and bad flag point into the argument strings, which must
 * outlive the struct. A bad flag does not stop the pass, so a report path given after it is still
 * known when the failed start is reported.
 */
#include "shell/headless/headless_arguments.h"

#include <cstring>

#include "shell/headless/exit_status.h"
#include "shell/headless/headless_program_name.h"

#ifndef ZUZ_VERSION
#error "ZUZ_VERSION comes from the CMake project's version"
#endif

namespace {

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Keeps the first offending flag for the message: with "--foo --bar", badFlag stays "--foo".
void MarkUnusable(HeadlessArguments* out, const char* flag) {
  if (out->badFlag == nullptr) {
    out->badFlag = flag;
  }
  out->request = HeadlessRequest::kUnusable;
}

// Takes effect only while the request is still kRun, so "--version --help" prints the version, and
// a help flag after a bad one cannot replace kUnusable.
void Ask(HeadlessArguments* out, HeadlessRequest request) {
  if (out->request == HeadlessRequest::kRun) {
    out->request = request;
  }
}

}  // namespace

void ParseHeadlessArguments(int32_t count, const char* const* arguments, const char** paths,
                            HeadlessArguments* out) {
  *out = HeadlessArguments{};
  // pathCount never runs ahead of the loop's index, so `count` entries are enough.
  out->paths = paths;
  bool flagsEnded = false;
  for (int32_t i = 0; i < count; ++i) {
    const char* a = arguments[i];
    // StartsWith has already shown that a[0] is a dash, so a[1] is at worst the terminating zero,
    // which sends a lone "-" to the paths. An empty argument lands there too.
    if (flagsEnded || !StartsWith(a, "-") || (a[1] != '-' && std::strcmp(a, "-h") != 0)) {
      // A lone "-" or "-x" other than -h is a path: file names may begin with a dash.
      paths[out->pathCount++] = a;
      continue;
    }
    if (std::strcmp(a, "--") == 0) {
      // Only the first "--" is swallowed; a second one is stored as a path.
      flagsEnded = true;
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      Ask(out, HeadlessRequest::kHelp);
    } else if (std::strcmp(a, "--version") == 0) {
      Ask(out, HeadlessRequest::kVersion);
    } else if (std::strcmp(a, "--strict") == 0) {
      out->strict = true;
    } else if (std::strcmp(a, "--log") == 0) {
      // The next argument is the value whatever it looks like: "--log --strict" names a log file
      // "--strict" and leaves strict off.
      if (i + 1 >= count || arguments[i + 1][0] == 0) {
        MarkUnusable(out, a);
      } else {
        out->logPath = arguments[++i];
      }
    } else if (StartsWith(a, "--log=") && a[6] != 0) {
      // Six is the length of "--log=", so "--log=a.txt" gives "a.txt". A bare "--log=" fails the
      // test above and falls through to the last branch as unusable. When the flag is repeated,
      // the last value stays.
      out->logPath = a + 6;
    } else if (std::strcmp(a, "--report") == 0) {
      if (i + 1 >= count || arguments[i + 1][0] == 0) {
        MarkUnusable(out, a);
      } else {
        out->reportPath = arguments[++i];
      }
    } else if (StartsWith(a, "--report=") && a[9] != 0) {
      out->reportPath = a + 9;
    } else if (std::strcmp(a, "--dry-run") == 0) {
      out->dryRun = true;
    } else {
      MarkUnusable(out, a);
    }
  }
  if (out->badFlag != nullptr) {
    out->request = HeadlessRequest::kUnusable;
  }
}

void PrintHeadlessUsage(std::FILE* to) {
  std::fprintf(to, "usage: %s [FLAGS] FILE.qb5 ... [OPTIONS.txt]\n", HeadlessProgramName());
  // The four %-4d fields take the exit constants in the order of the lines that explain them, so
  // both must be changed together.
  std::fprintf(
      to,
      "\n"
      "Takes the database files of a solution (the first is the primary file unless the\n"
      "options file names another) and an options file of KEY=VALUE lines. With Auto=1 in\n"
      "the options file the solution folder is built at once; otherwise the gathered\n"
      "solution is printed. Every argument that is not a flag is a path; \"--\" ends the\n"
      "flags.\n"
      "\n"
      "flags:\n"
      "  -h, --help     this text, on standard output\n"
      "  --version      the tool's name and version\n"
      "  --strict       a warning about the options file (an unknown key, a line\n"
      "                 without \"=\", a value its key cannot take) refuses the start\n"
      "  --log FILE     write the error log to FILE (also --log=FILE) instead of\n"
      "                 \"Error Log.txt\" in the program's folder; at the end, when\n"
      "                 entries were written, standard error says how many and where\n"
      "  --report FILE  write a JSON report of the run to FILE (also --report=FILE),\n"
      "                 on failure too: options, inputs and outputs with SHA-256,\n"
      "                 references and records changed, log entries, phases, result\n"
      "                 Neither FILE may be an input of the run, the other's FILE,\n"
      "                 a folder or a database: the start is refused\n"
      "  --dry-run      check everything a build checks first (Auto=1 not needed),\n"
      "                 then print the plan: the folder, the files' new names, the\n"
      "                 references and records; creates nothing and keeps no log.\n"
      "                 Exit 0: the build would start; 1: the opening check failed;\n"
      "                 2: the start would fail. With --report, the plan as JSON\n"
      "\n"
      "A successful build ends with one line on standard output: the solution folder's\n"
      "path. Progress, warnings and messages go to standard error.\n"
      "\n"
      "exit status:\n"
      "  %-4d built (without Auto=1: the files and options were taken)\n"
      "  %-4d the build failed after it started; its folder is removed\n"
      "  %-4d the start failed and nothing was created (a flag, an argument, the options\n"
      "       file, an input or the location cannot be used)\n"
      "  %-4d the build was cancelled (Ctrl-C); its folder is removed\n",
      kExitBuilt, kExitBuildFailed, kExitStartFailed, kExitCancelled);
}

void PrintHeadlessVersion(std::FILE* to) {
  std::fprintf(to, "%s %s\n", HeadlessProgramName(), ZUZ_VERSION);
}
