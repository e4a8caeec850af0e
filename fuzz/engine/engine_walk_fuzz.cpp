// Opens arbitrary bytes as a database (read-only, and through the version check) and walks
// it. The first byte chooses the file: even, a valid header followed by the remaining bytes
// as blocks (so that mutations reach the tree rather than the header check); odd, the
// remaining bytes as they are. The walk covers every entry of the top level with LocalNext and back
// with LocalPrev, into directories through pointers, and lookups of the keys met. Nothing may
// crash, read outside a block or loop; the walk's own step limit only guards against a fault in the
// engine.
#include <cstdint>
#include <cstring>

#include "common/fuzz_setup.h"
#include "engine/vorm.h"
#include "node_fixture.h"

namespace {

constexpr int kStepLimit = 20000;
int gSteps = 0;

void Walk(EngineId id, int depth) {
  uint8_t key[65];
  uint8_t value[1024];
  int32_t length = 0;
  int count = 0;
  while (gSteps++ < kStepLimit && LocalNext(id, key, value, &length)) {
    ++count;
    if (length == 0 && value[0] == 2 && depth < 4) {
      EngineId inner = 0;
      LocalGetNewId(&inner);
      LocalSetPtr(id, inner);
      Walk(inner, depth + 1);
      uint8_t path[130];
      path[0] = key[0];
      std::memcpy(path + 1, key + 1, key[0]);
      if (LocalGetPtr(id, path, inner)) {
        Walk(inner, depth + 1);
      }
      LocalFreeId(inner);
    }
    uint8_t counted[256];
    (void)LocalGet(id, key, counted, nullptr);  // any answer; only a crash is a finding
  }
  for (int back = 0; back < count + 2 && gSteps++ < kStepLimit; ++back) {
    if (!LocalPrev(id, key, value, &length)) {
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!StartFuzzEngine("fuzz") || size < 1 || size > 64 * 1024) {
    return 0;
  }
  const fixture::Bytes file = DatabaseOfInput(data, size);
  if (!WriteFuzzFile(file.data(), file.size())) {
    return 0;
  }

  gSteps = 0;
  FileSpec spec = FuzzFileSpec();
  uint8_t text[256];
  (void)LocalVOCheck(&spec, text);  // any answer; only a crash is a finding

  EngineId id = 0;
  LocalGetNewId(&id);
  OpenFileRecord record;
  spec = FuzzFileSpec();
  if (LocalOpen(id, &spec, &record, kOpenReadOnly) == kNoErr) {
    Walk(id, 0);
    static const uint8_t kPaths[][8] = {{4, 1, 2, 1, 8}, {2, 1, 0}, {5, 4, 0, 0, 0, 7}};
    for (const auto& p : kPaths) {
      uint8_t out[1024];
      int32_t n = 0;
      (void)LocalGet(id, p, out, &n);  // any answer; only a crash is a finding
    }
    (void)LocalIsDamaged(id);  // any answer; only a crash is a finding
  }
  LocalFreeId(id);
  return 0;
}
