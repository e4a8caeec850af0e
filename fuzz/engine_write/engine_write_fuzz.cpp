// Runs puts, deletes, directory creation, big values, leaf merging, compaction and
// verification on arbitrary bytes opened as a database for writing. The first four bytes
// seed the operations; the rest is the file. Nothing may crash, hang, or write outside the
// file's blocks; a damaged file must end each operation cleanly and be marked damaged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "write_ops.h"

namespace {

FileSpec gSpec;
std::string gPath;

bool StartEngineOnce() {
  static bool started = [] {
    OSInitSupport(nullptr, nullptr);
    if (!InitCachePart1() || !InitVORM(200) || !InitCachePart2()) {
      return false;
    }
    std::string dir = std::filesystem::temp_directory_path().string();
    if (dir.empty() || dir.back() != kPathSeparator) {
      dir += kPathSeparator;
    }
    const std::string name = "zuz-write-fuzz-" + std::to_string(getpid()) + ".qb5";
    gPath = dir + name;
    gSpec.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(gSpec.name + 1, name.data(), name.size());
    std::snprintf(gSpec.directory, sizeof gSpec.directory, "%s", dir.c_str());
    return true;
  }();
  return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20) || !StartEngineOnce()) {
    return 0;
  }
  uint32_t seed = 0;
  std::memcpy(&seed, data, 4);
  std::FILE* f = std::fopen(gPath.c_str(), "wb");
  if (f == nullptr) {
    return 0;
  }
  std::fwrite(data + 4, 1, size - 4, f);
  std::fclose(f);
  OpenFileRecord record;
  EngineId id = 0;
  LocalGetNewId(&id);
  if (LocalOpen(id, &gSpec, &record, 0) == kNoErr) {
    OpRandom r(seed);
    for (int i = 0; i < 60 && !LocalIsDamaged(id); ++i) {
      RandomOperation(r, id);
    }
    CheckDatabaseStructure(id, nullptr, nullptr, nullptr);
  }
  LocalFreeId(id);
  return 0;
}
