// vormtool get FILE PATH: the value at PATH as one line of lowercase hex (an empty line for
// an empty value), or "dir" for a directory; exit 1 when the path does not exist.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/vorm.h"
#include "engine_session.h"
#include "fslayer/file_ops.h"
#include "key_path_syntax.h"
#include "verbs.h"

namespace {

int RunGet(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vormtool get FILE PATH\n");
    return kExitUnusable;
  }
  std::vector<uint8_t> path;
  std::string error;
  if (!ParseKeyPath(argv[2], &path, &error)) {
    std::fprintf(stderr, "vormtool get: %s\n", error.c_str());
    return kExitUnusable;
  }
  if (!StartEngine("get", 2)) {
    return kExitUnusable;
  }
  FileSpec spec;
  OpenFileRecord record;
  EngineId id = 0;
  int exitCode = kExitUnusable;
  if (OpenDatabase("get", argv[1], kOpenReadOnly, &spec, &record, &id)) {
    uint8_t value[1024];
    int32_t length = 0;
    if (LocalGet(id, path.data(), value, &length)) {
      const bool directory = length == 0 && value[0] == 2;
      std::printf("%s\n", directory ? "dir" : HexText(value, static_cast<size_t>(length)).c_str());
      exitCode = kExitOk;
    } else if (LocalIsDamaged(id)) {
      std::fprintf(stderr, "vormtool get: %s: the database is damaged\n", argv[1]);
    } else {
      std::fprintf(stderr, "vormtool get: %s: no entry at %s\n", argv[1], argv[2]);
      exitCode = kExitNegative;
    }
    LocalFreeId(id);
  }
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("get",
         "FILE PATH   the value at PATH in hex, or \"dir\" (PATH like 2,77 or 32,5,x0A,\"NAME\")",
         RunGet);
