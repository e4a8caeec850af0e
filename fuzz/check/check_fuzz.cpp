// Runs the structural check and LocalVerify on arbitrary bytes opened as a database, and holds
// them to each other. The first byte chooses the file as in engine_walk_fuzz (even: a valid
// header followed by the remaining bytes as blocks; odd: the remaining bytes as they are);
// its bit 1 asks for a second round on a file the check finds sound: opened for writing,
// verified (which compacts it) and checked again.
//
// Nothing may crash or read outside a table or a block, and these must hold:
// - a file the check finds sound passes LocalVerify, and walking all of it leaves it
//   undamaged (the check must see whatever the engine's readers take for damage);
// - after LocalVerify compacts such a file it is still sound and holds the same entries.
// A breach is reported on standard error and ends the process, so that libFuzzer keeps the
// input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/fuzz_setup.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "node_fixture.h"

namespace {

constexpr int kStepLimit = 20000;

[[noreturn]] void Breach(const char* what, int detail) {
  std::fprintf(stderr, "check_fuzz: %s (%d)\n", what, detail);
  std::abort();
}

// Every line of the check, findings and notes alike, goes through here so that the
// formatting of each is exercised.
void TakeLine(void* context, const char* text) {
  *static_cast<size_t*>(context) += std::strlen(text);
}

// A digest of every entry reachable from id: keys, values and nesting, in walk order.
struct Walk {
  uint64_t digest = 1469598103934665603u;
  int steps = 0;

  void Mix(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      digest = (digest ^ bytes[i]) * 1099511628211u;
    }
  }

  void Directory(EngineId id, int depth) {
    uint8_t key[65];
    uint8_t value[1024];
    int32_t length = 0;
    while (steps++ < kStepLimit && LocalNext(id, key, value, &length)) {
      Mix(key, static_cast<size_t>(key[0]) + 1);
      const size_t shown = length >= 0 && length <= 1024 ? static_cast<size_t>(length) : 0;
      Mix(value, shown > 0 ? shown : 1);
      if (length == 0 && value[0] == 2 && depth < 6) {
        EngineId inner = 0;
        LocalGetNewId(&inner);
        LocalSetPtr(id, inner);
        const uint8_t open = 0xC1;
        Mix(&open, 1);
        Directory(inner, depth + 1);
        LocalFreeId(inner);
      }
    }
  }
};

OSErr OpenFile(EngineId id, OpenFileRecord* record, uint8_t mode) {
  return LocalOpen(id, &FuzzFileSpec(), record, mode);  // the spec outlives every open
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!StartFuzzEngine("check-fuzz") || size < 1 || size > 256 * 1024) {
    return 0;
  }
  const fixture::Bytes file = DatabaseOfInput(data, size);
  if (!WriteFuzzFile(file.data(), file.size())) {
    return 0;
  }
  const bool secondRound = (data[0] & 2) != 0;

  EngineId id = 0;
  LocalGetNewId(&id);
  OpenFileRecord record;
  int32_t findings = -1;
  bool oldLayout = false;
  Walk before;
  if (OpenFile(id, &record, kOpenReadOnly) == kNoErr) {
    size_t shown = 0;
    StructureCheckStats stats;
    findings = CheckDatabaseStructure(id, TakeLine, &shown, &stats, TakeLine);
    const OSErr verified = LocalVerify(id);
    oldLayout = (record.flags & kFileOldLayout) != 0;
    if (findings == 0) {
      if (verified != kNoErr) {
        Breach("LocalVerify refuses a file the check finds sound", verified);
      }
      before.Directory(id, 0);
      if (LocalIsDamaged(id)) {
        Breach("walking a file the check finds sound marks it damaged", before.steps);
      }
    }
  }
  LocalFreeId(id);
  if (!secondRound || findings != 0 || oldLayout || before.steps >= kStepLimit) {
    return 0;
  }

  LocalGetNewId(&id);
  OpenFileRecord writable;
  if (OpenFile(id, &writable, kOpenReadWrite) != kNoErr) {
    Breach("a file the check finds sound does not open for writing", 0);
  }
  const OSErr compacted = LocalVerify(id);
  if (compacted != kNoErr) {
    Breach("LocalVerify with compaction fails on a file the check finds sound", compacted);
  }
  const int32_t after = CheckDatabaseStructure(id, nullptr, nullptr, nullptr);
  if (after != 0) {
    Breach("compaction leaves findings in a file the check found sound", after);
  }
  Walk walked;
  walked.Directory(id, 0);
  if (walked.digest != before.digest || LocalIsDamaged(id)) {
    Breach("compaction changes the entries of a sound file", walked.steps);
  }
  LocalFreeId(id);
  return 0;
}
