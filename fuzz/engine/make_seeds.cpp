// Writes the fuzz target's seed files (hand-made databases) into the folder given.
#include <string>

#include "node_fixture.h"

using namespace fixture;

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  // Each seed in both forms of the fuzz input: the blocks after a byte 0 (the target adds a
  // header), and the whole file after a byte 1.
  const std::string dir = std::string(argv[1]) + "/";
  const struct {
    const char* name;
    DatabaseImage db;
  } seeds[] = {{"empty", EmptyDatabase()},
               {"bulk", BulkDatabase(400, 12, 1000)},
               {"bulk3", BulkDatabase(200, 40, 400)},
               {"tree", TwoLevelTree()}};
  for (const auto& s : seeds) {
    const Bytes& whole = s.db.bytes();
    Bytes blocks{0};
    blocks.insert(blocks.end(), whole.begin() + 2048, whole.end());
    Bytes raw{1};
    raw.insert(raw.end(), whole.begin(), whole.end());
    DatabaseImage::WriteBytes(dir + s.name + "-blocks", blocks);
    DatabaseImage::WriteBytes(dir + s.name + "-file", raw);
  }
  return 0;
}
