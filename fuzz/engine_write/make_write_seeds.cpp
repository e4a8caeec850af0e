// Makes the seed corpus of engine_write_fuzz: sound databases of a few sizes with nested
// directories and big values, each prefixed by four bytes that seed the fuzzer's operations.
// Usage: engine_write_seeds DIRECTORY
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/vorm.h"
#include "write_ops.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: engine_write_seeds DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  std::filesystem::create_directories(out);
  OSInitSupport(nullptr, nullptr);
  if (!InitCachePart1() || !InitVORM(20) || !InitCachePart2()) {
    return 2;
  }
  // Size 0 gives a database just as LocalCreate leaves it.
  const int sizes[] = {0, 20, 200, 1500, 6000};
  for (int s : sizes) {
    const std::string name = "seed-" + std::to_string(s) + ".qb5";
    FileSpec spec{};
    // The name is a counted string: byte 0 holds the length, 11 for "seed-20.qb5", and the text
    // follows without a terminator.
    spec.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(spec.name + 1, name.data(), name.size());
    std::snprintf(spec.directory, sizeof spec.directory, "%s%c", out.string().c_str(),
                  kPathSeparator);
    OpenFileRecord record;
    EngineId id = 0;
    LocalGetNewId(&id);
    if (LocalCreate(id, &spec, &record) != kNoErr) {
      return 2;
    }
    // The generator depends only on the size, so each run repeats the same sequence of operations.
    OpRandom r(static_cast<uint32_t>(s) + 1);
    for (int i = 0; i < s; ++i) {
      RandomOperation(r, id);
    }
    // The id is released before the file is read back and deleted, and while record, which was
    // handed to LocalCreate, is still in scope.
    LocalFreeId(id);
    const std::filesystem::path file = out / name;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::filesystem::remove(file);
    std::ofstream seed(out / ("seed-" + std::to_string(s)), std::ios::binary);
    // For size 20 this is 158383. It is written in the machine's own byte order, which matches the
    // memcpy the fuzzer reads it with.
    const uint32_t opSeed = static_cast<uint32_t>(s) * 7919u + 3u;
    seed.write(reinterpret_cast<const char*>(&opSeed), 4);
    seed.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  DisposeVORM();
  DisposeCache();
  OSStopSupport();
  return 0;
}
