// vormtool bigget FILE PATH: the value LocalBigGet reads at PATH with the builder's request
// (global block, try single), as one line of lowercase hex; exit 1 when absent.
#include <cstdio>
#include <string>
#include <vector>

#include "engine_session.h"
#include "key_path_syntax.h"
#include "verbs.h"

namespace {

// The path is parsed before the engine starts, so a malformed PATH needs no teardown. Once
// StartEngine has succeeded, each way out passes StopEngine.
int RunBigGet(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vormtool bigget FILE PATH\n");
    return kExitUnusable;
  }
  std::vector<uint8_t> path;
  std::string error;
  if (!ParseKeyPath(argv[2], &path, &error)) {
    std::fprintf(stderr, "vormtool bigget: %s\n", error.c_str());
    return kExitUnusable;
  }
  if (!StartEngine("bigget")) {
    return kExitUnusable;
  }
  FileSpec spec;
  OpenFileRecord record;
  EngineId id = 0;
  int exitCode = kExitOk;
  if (!OpenDatabase("bigget", argv[1], kOpenReadOnly, &spec, &record, &id)) {
    exitCode = kExitUnusable;
  } else {
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.id = id;
    // The request holds a pointer into `path`, so the vector must stay alive and unchanged until
    // the read is done.
    request.keyPath = path.data();
    request.trySingle = 1;
    request.forceChunks = 1;
    request.exactSize = 1;
    if (LocalBigGet(&request)) {
      std::string hex;
      // An empty value locks nothing and prints an empty line, still with exit 0. Otherwise the
      // hex text is made before MemUnlock, while the locked bytes may be read.
      if (request.length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(BigBufferLock(&request));
        hex = HexText(bytes, static_cast<size_t>(request.length));
        MemUnlock(request.memory);
      }
      // A false result alone does not say why; the damage test separates an unusable file from an
      // absent path.
      std::printf("%s\n", hex.c_str());
    } else if (LocalIsDamaged(id)) {
      std::fprintf(stderr, "vormtool bigget: %s: the database is damaged\n", argv[1]);
      exitCode = kExitUnusable;
    } else {
      std::fprintf(stderr, "vormtool bigget: %s: no value at %s\n", argv[1], argv[2]);
      exitCode = kExitNegative;
    }
    // Reached from all three outcomes, while the id is still held.
    BigBufferFree(&request);
    LocalFreeId(id);
  }
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("bigget", "FILE PATH   a big value (chunks or one entry) in hex", RunBigGet);
