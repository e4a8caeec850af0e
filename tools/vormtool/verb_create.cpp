// vormtool create FILE: a new, empty database, exactly as LocalCreate makes it (its header
// names the version "Pro 3.0"). An existing file of that name is replaced.
#include <cstdio>

#include "engine_session.h"
#include "verbs.h"

namespace {

int RunCreate(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vormtool create FILE\n");
    return kExitUnusable;
  }
  FileSpec spec;
  if (!SpecForPath(argv[1], &spec)) {
    std::fprintf(stderr, "vormtool create: %s: not a file name\n", argv[1]);
    return kExitUnusable;
  }
  if (!StartEngine("create")) {
    return kExitUnusable;
  }
  OpenFileRecord record;
  EngineId id = 0;
  LocalGetNewId(&id);
  const OSErr err = LocalCreate(id, &spec, &record);
  if (err != kNoErr) {
    std::fprintf(stderr, "vormtool create: %s: %s\n", argv[1], DescribeCode(err).c_str());
  }
  LocalFreeId(id);
  StopEngine();
  return err == kNoErr ? kExitOk : kExitUnusable;
}

}  // namespace

ZUZ_VERB("create", "FILE   a new, empty database as LocalCreate makes it", RunCreate);
