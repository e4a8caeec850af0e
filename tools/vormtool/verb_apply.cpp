// vormtool apply FILE SCRIPT: opens FILE for writing and runs the script's operations (see
// script_runner.h). A malformed line stops the run with its line number; the file is closed
// cleanly either way. Exit 0 when every line ran, 1 when the database refused an operation
// (found damaged), 2 for a malformed script or a file that cannot be used.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_session.h"
#include "script_runner.h"
#include "verbs.h"

namespace {

int RunApply(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vormtool apply FILE SCRIPT\n");
    return kExitUnusable;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vormtool apply: %s: cannot be read\n", argv[2]);
    return kExitUnusable;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  if (!StartEngine("apply")) {
    return kExitUnusable;
  }
  FileSpec spec;
  OpenFileRecord record;
  EngineId id = 0;
  int exitCode = kExitOk;
  if (!OpenDatabase("apply", argv[1], kOpenReadWrite, &spec, &record, &id)) {
    exitCode = kExitUnusable;
  } else {
    const ScriptOutcome outcome = RunScript(id, script);
    if (outcome.line != 0) {
      std::fprintf(stderr, "vormtool apply: %s line %d: %s\n", argv[2], outcome.line,
                   outcome.error.c_str());
      exitCode = outcome.malformed ? kExitUnusable : kExitNegative;
    }
    LocalFreeId(id);
  }
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("apply", "FILE SCRIPT   run a script of put, bigput, delete, mkdir, squeeze, compress",
         RunApply);
