// vormtool compact FILE: opens the file for writing, runs LocalSqueeze then LocalCompress,
// and prints the blocks freed and the file's size before and after.
#include <cstdio>

#include "engine_session.h"
#include "fslayer/file_ops.h"
#include "verbs.h"

namespace {

int RunCompact(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vormtool compact FILE\n");
    return kExitUnusable;
  }
  if (!StartEngine("compact")) {
    return kExitUnusable;
  }
  FileSpec spec;
  OpenFileRecord record;
  EngineId id = 0;
  int exitCode = kExitOk;
  if (!OpenDatabase("compact", argv[1], kOpenReadWrite, &spec, &record, &id)) {
    exitCode = kExitUnusable;
  } else {
    uint32_t before = 0;
    (void)OSGetEOF(record.handle, &before);  // a length not read stays 0 in the line shown
    const int32_t merged = LocalSqueeze(id);
    const OSErr err = LocalCompress(id);
    uint32_t after = 0;
    (void)OSGetEOF(record.handle, &after);  // a length not read stays 0 in the line shown
    const bool damaged = LocalIsDamaged(id);
    LocalFreeId(id);
    if (err != kNoErr || damaged) {
      std::fprintf(stderr, "vormtool compact: %s: %s\n", argv[1],
                   err != kNoErr ? DescribeCode(err).c_str() : "the database is damaged");
      exitCode = kExitNegative;
    }
    std::printf("%s: %d leaves merged, %u blocks freed, %u bytes before, %u bytes after\n", argv[1],
                merged, before > after ? (before - after) / 1024 : 0u, before, after);
  }
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("compact", "FILE   merge leaves and move blocks to shorten the file", RunCompact);
