// vormtool check FILE: opens the file read-only (so that verification does not compact
// it), runs the engine's verification and a full structural check of its own (the version
// check, key order, context prefixes, separators, sibling links, free list, blocks neither
// used nor free), one line per finding, and "note:" lines for what differs from the
// engine's own files without being damage (a magic text, a separator above its node's first
// content). Exit 0 clean (notes or none), 1 damage found,
// 2 the file cannot be used (the open check refuses it).
#include <cstdio>

#include "engine/structure_check.h"
#include "engine_session.h"
#include "verbs.h"

namespace {

void PrintFinding(void* context, const char* text) {
  std::printf("%s: %s\n", static_cast<const char*>(context), text);
}

void PrintNote(void* context, const char* text) {
  std::printf("%s: note: %s\n", static_cast<const char*>(context), text);
}

int RunCheck(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vormtool check FILE\n");
    return kExitUnusable;
  }
  if (!StartEngine("check")) {
    return kExitUnusable;
  }
  FileSpec spec;
  OpenFileRecord record;
  EngineId id = 0;
  int exitCode = kExitOk;
  if (!OpenDatabase("check", argv[1], kOpenReadOnly, &spec, &record, &id)) {
    exitCode = kExitUnusable;
  } else {
    const OSErr verified = LocalVerify(id);
    int findings = 0;
    if (verified != kNoErr) {
      std::printf("%s: LocalVerify gives %s\n", argv[1], DescribeCode(verified).c_str());
      ++findings;
    }
    findings += CheckDatabaseStructure(id, PrintFinding, argv[1], nullptr, PrintNote);
    if (LocalIsDamaged(id) && record.damagedAt != nullptr) {
      // Where the engine's own test refused the file: the source file and line.
      std::printf("%s: the engine found the database damaged (%s:%u)\n", argv[1], record.damagedAt,
                  static_cast<unsigned>(record.damagedLine));
      findings += findings == 0 ? 1 : 0;
    } else if (findings == 0 && LocalIsDamaged(id)) {
      std::printf("%s: the engine found the database damaged\n", argv[1]);
      ++findings;
    }
    if (findings == 0) {
      std::printf("%s: no damage found\n", argv[1]);
    }
    exitCode = findings == 0 ? kExitOk : kExitNegative;
    LocalFreeId(id);
  }
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("check", "FILE   verify the database and check its whole structure", RunCheck);
