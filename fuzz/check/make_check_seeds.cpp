// Makes seeds for check_fuzz in the folder given: sound databases (the sample solution's
// files, databases grown by the write fuzzer's random operations, hand-made trees) and the
// damaged shapes the check has been wrong about: a sibling link past the highest block
// into an appended block, the same in the old layout, a header whose small database fails
// the version check, a magic text that differs where the open check does not look, and a
// leaf that no separator names. engine_fuzz_seeds' corpus fits the same input form.
//
// Every seed is written in the input form of check_fuzz: a first byte, then the file (odd
// byte) or its blocks after the header (even byte); sound files once more with bit 1 set,
// so that the second round (compaction, then the check again) starts from them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/vorm.h"
#include "fslayer/counted_string.h"
#include "node_fixture.h"
#include "sample/sample_solution.h"
#include "write_ops.h"

namespace {

using fixture::Bytes;

std::filesystem::path gOut;

void WriteSeed(const std::string& name, uint8_t first, const Bytes& body) {
  Bytes seed{first};
  seed.insert(seed.end(), body.begin(), body.end());
  fixture::DatabaseImage::WriteBytes((gOut / name).string(), seed);
}

// A current-layout file in both input forms; `sound` adds the second-round forms.
void WriteFileSeeds(const std::string& name, const Bytes& file, bool sound) {
  const Bytes blocks(file.begin() + 2048, file.end());
  WriteSeed(name + "-file", 1, file);
  WriteSeed(name + "-blocks", 0, blocks);
  if (sound) {
    WriteSeed(name + "-file-compact", 3, file);
    WriteSeed(name + "-blocks-compact", 2, blocks);
  }
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t ReadBE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Byte `offset` of block n of a current-layout file.
uint8_t* BlockAt(Bytes& file, uint32_t n, size_t offset) {
  return &file[(size_t{n} + 1) * 1024 + offset];
}

// The last leaf's next names one block appended after the highest.
Bytes WithStrayNext(Bytes file) {
  const uint32_t highest = ReadBE(BlockAt(file, 1, 6));
  uint32_t last = 2;
  for (uint32_t steps = 0; ReadBE(BlockAt(file, last, 6)) != 0 && steps <= highest; ++steps) {
    last = ReadBE(BlockAt(file, last, 6));
  }
  fixture::PutBE(BlockAt(file, last, 6), highest + 1, 4);
  file.resize(file.size() + 1024, 0);
  return file;
}

// Old layout, three 512-byte blocks: the root's highest block is 2, the leaf's next is 3.
Bytes OldLayoutStrayNext() {
  Bytes f(3 * 512, 0);
  const uint8_t root[] = {0, 1, 0, 0, 0, 2, 0, 1, 0, 5, 0x00, 0x02, 0x00, 0x02, 0xC0};
  std::memcpy(&f[0], root, sizeof root);
  const Bytes leaf = fixture::Cat({fixture::VersionEntry('2'), fixture::Closer()});
  const uint8_t leafHeader[] = {0, 0, 0, 0, 0, 3, 0, 1, 0, static_cast<uint8_t>(leaf.size())};
  std::memcpy(&f[512], leafHeader, sizeof leafHeader);
  std::memcpy(&f[522], leaf.data(), leaf.size());
  return f;
}

// A bulk database whose root lost the separator of its second leaf.
Bytes OrphanLeaf() {
  fixture::DatabaseImage db = fixture::BulkDatabase(400, 12, 1000);
  Bytes& f = db.bytes();
  // Root data: 00 04 c c c c (the empty key), then 04 k k k k 04 c c c c for each leaf.
  uint8_t* root = BlockAt(f, 1, 0);
  const uint16_t used = static_cast<uint16_t>((root[12] << 8) | root[13]);
  uint8_t* data = root + 14;
  std::memmove(data + 6, data + 16, used - 16u);
  fixture::PutBE(root + 12, used - 10u, 2);
  return f;
}

bool MakeEngineSeeds() {
  const int sizes[] = {20, 200, 1500};
  for (int s : sizes) {
    const std::string name = "grown-" + std::to_string(s);
    const std::filesystem::path path = gOut / (name + ".qb5");
    FileSpec spec{};
    OSSetStr(spec.name, (name + ".qb5").c_str());
    std::snprintf(spec.directory, sizeof spec.directory, "%s%c", gOut.string().c_str(),
                  kPathSeparator);
    OpenFileRecord record;
    EngineId id = 0;
    LocalGetNewId(&id);
    if (LocalCreate(id, &spec, &record) != kNoErr) {
      return false;
    }
    OpRandom r(static_cast<uint32_t>(s) + 11);
    for (int i = 0; i < s; ++i) {
      RandomOperation(r, id);
    }
    LocalFreeId(id);
    WriteFileSeeds(name, ReadFile(path), true);
    std::filesystem::remove(path);
  }
  return true;
}

bool MakeSampleSeeds() {
  for (const SampleFile& sample : SampleSolutionFiles(40)) {
    const std::filesystem::path path = gOut / sample.name;
    if (!MakeSampleDatabase(path.string(), sample).empty()) {
      return false;
    }
    Bytes file = ReadFile(path);
    std::filesystem::remove(path);
    const std::string name = "sample-" + path.stem().string();
    WriteFileSeeds(name, file, true);
    if (sample.name != "Customers.qb5") {
      continue;
    }
    WriteFileSeeds(name + "-stray-next", WithStrayNext(file), false);
    Bytes refused = file;
    refused[512 + 10 + 3] = 'X';  // the small database's "VORM": the version check refuses
    WriteSeed(name + "-version-refused", 1, refused);
    Bytes noted = file;
    *BlockAt(noted, 2, 14 + 11) = 'B';  // "016AUG95" -> "016BUG95": the open check accepts
    WriteSeed(name + "-magic-differs", 1, noted);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_fuzz_seeds DIRECTORY\n");
    return 2;
  }
  gOut = argv[1];
  std::filesystem::create_directories(gOut);
  OSInitSupport(nullptr, nullptr);
  if (!InitCachePart1() || !InitVORM(20) || !InitCachePart2()) {
    return 2;
  }
  WriteFileSeeds("tree", fixture::TwoLevelTree().bytes(), true);
  WriteFileSeeds("bulk-wide", fixture::BulkDatabase(300, 30, 900).bytes(), true);
  WriteFileSeeds("orphan-leaf", OrphanLeaf(), false);
  WriteSeed("old-layout-stray-next", 1, OldLayoutStrayNext());
  const bool made = MakeEngineSeeds() && MakeSampleSeeds();
  DisposeVORM();
  DisposeCache();
  OSStopSupport();
  return made ? 0 : 2;
}
