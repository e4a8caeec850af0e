// Runs puts, deletes, directory creation, big values, leaf merging, compaction and
// verification on arbitrary bytes opened as a database for writing. The first four bytes
// seed the operations; the rest is the file. Nothing may crash, hang, or write outside the
// file's blocks; a damaged file must end each operation cleanly and be marked damaged.
#include <cstdint>
#include <cstring>

#include "common/fuzz_setup.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "write_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20) || !StartFuzzEngine("write-fuzz")) {
    return 0;
  }
  uint32_t seed = 0;
  std::memcpy(&seed, data, 4);
  if (!WriteFuzzFile(data + 4, size - 4)) {
    return 0;
  }
  OpenFileRecord record;
  EngineId id = 0;
  LocalGetNewId(&id);
  if (LocalOpen(id, &FuzzFileSpec(), &record, 0) == kNoErr) {
    OpRandom r(seed);
    for (int i = 0; i < 60 && !LocalIsDamaged(id); ++i) {
      RandomOperation(r, id);
    }
    (void)CheckDatabaseStructure(id, nullptr, nullptr, nullptr);  // a crash is the finding
  }
  LocalFreeId(id);
  return 0;
}
