// vormtool version FILE: the version text the engine's version check delivers.
#include <cstdio>

#include "engine/vorm.h"
#include "fslayer/file_ops.h"
#include "verbs.h"

namespace {

int RunVersion(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vormtool version FILE\n");
    return kExitUnusable;
  }
  OSInitSupport(nullptr, nullptr);
  if (!InitCachePart1() || !InitVORM(2) || !InitCachePart2()) {
    std::fprintf(stderr, "vormtool version: the engine could not start\n");
    return kExitUnusable;
  }
  FileSpec spec{};
  OSFindFileSpec(argv[1], &spec);
  uint8_t text[256];
  const OSErr err = LocalVOCheck(&spec, text);
  int exitCode = kExitOk;
  if (err == kNoErr) {
    std::printf("%.*s\n", static_cast<int>(text[0]), reinterpret_cast<const char*>(text + 1));
  } else {
    const char* meaning = ResultCodeMeaning(err);
    std::fprintf(stderr, "vormtool version: %s: %d (%s)\n", argv[1], err,
                 meaning != nullptr ? meaning : "unknown");
    exitCode = kExitUnusable;
  }
  DisposeVORM();
  DisposeCache();
  OSStopSupport();
  return exitCode;
}

}  // namespace

ZUZ_VERB("version", "FILE   the version text of the database", RunVersion);
