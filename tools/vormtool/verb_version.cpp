// vormtool version FILE: the version text the engine's version check delivers.
#include <cstdio>

#include "engine/vorm.h"
#include "engine_session.h"
#include "verbs.h"

namespace {

int RunVersion(int argc, char** argv) {
  // argv[0] is the verb itself, so 2 means exactly one FILE.
  if (argc != 2) {
    std::fprintf(stderr, "usage: vormtool version FILE\n");
    return kExitUnusable;
  }
  if (!StartEngine("version", 2)) {
    return kExitUnusable;
  }
  FileSpec spec;
  int exitCode = kExitUnusable;
  if (!SpecForPath(argv[1], &spec)) {
    std::fprintf(stderr, "vormtool version: %s: not a file name\n", argv[1]);
  } else {
    // Room for a length byte and 255 characters.
    uint8_t text[256];
    const OSErr err = LocalVOCheck(&spec, text);
    if (err == kNoErr) {
      // Byte 0 holds the length, so the precision bounds the print and no terminating zero is
      // needed.
      std::printf("%.*s\n", static_cast<int>(text[0]), reinterpret_cast<const char*>(text + 1));
      exitCode = kExitOk;
    } else {
      std::fprintf(stderr, "vormtool version: %s: %s\n", argv[1], DescribeCode(err).c_str());
    }
  }
  // Failures after a successful start fall through to here rather than return early, so the engine
  // is still stopped.
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("version", "FILE   the version text of the database", RunVersion);
