// The structural check on damaged files: whatever the links of a file say, the check stays
// inside its own tables and names the block whose fields are wrong.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;
using fixture::DatabaseImage;

uint32_t ReadBE(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) {
    v = (v << 8) | p[i];
  }
  return v;
}

// The next field of block n of a current-layout image.
uint32_t NextOf(DatabaseImage& db, uint32_t n) {
  return ReadBE(&db.BlockByte(n, 6), 4);
}

uint32_t LastLeaf(DatabaseImage& db) {
  uint32_t b = 2;
  while (NextOf(db, b) != 0) {
    b = NextOf(db, b);
  }
  return b;
}

// An old-layout file of three 512-byte blocks: a root whose highest block is 2, leaf 2 with
// the version entry, and a third block that only the leaf's next names.
Bytes OldLayoutWithStrayNext() {
  Bytes f(3 * 512, 0);
  const uint8_t root[] = {0, 1, 0, 0, 0, 2, 0, 1, 0, 5, 0x00, 0x02, 0x00, 0x02, 0xC0};
  std::memcpy(&f[0], root, sizeof root);
  const Bytes leaf = fixture::Cat({fixture::VersionEntry('2'), fixture::Closer()});
  const uint8_t leafHeader[] = {0, 0, 0, 0, 0, 3, 0, 1, 0, static_cast<uint8_t>(leaf.size())};
  std::memcpy(&f[512], leafHeader, sizeof leafHeader);
  std::memcpy(&f[522], leaf.data(), leaf.size());
  std::memcpy(&f[1024], leafHeader, sizeof leafHeader);
  f[1024 + 5] = 0;  // its own next: none
  return f;
}

class StructureCheckTest : public EngineTest {
 protected:
  // The findings of the check on a file opened read-only.
  std::vector<std::string> Findings(const std::string& name) {
    std::vector<std::string> lines;
    const EngineId id = Open(name, kOpenReadOnly);
    EXPECT_NE(id, 0);
    if (id == 0) {
      return lines;
    }
    const int32_t count = CheckDatabaseStructure(
        id, [](void* c, const char* t) { static_cast<std::vector<std::string>*>(c)->push_back(t); },
        &lines, nullptr);
    EXPECT_EQ(count, static_cast<int32_t>(lines.size()));
    LocalFreeId(id);
    return lines;
  }
  static std::string Show(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) {
      all += l + "\n";
    }
    return all;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// A sibling link past the root's highest block but inside the file: the check's table is
// sized from the highest block, so the node is reported, not looked up in the table.
TEST_F(StructureCheckTest, ASiblingLinkBeyondTheHighestBlockIsAFindingOfItsNode) {
  struct Case {
    const char* what;
    std::function<Bytes(std::string*)> make;  // the file, and the finding it must give
  };
  const Case cases[] = {
      {"the last leaf's next names one appended block",
       [](std::string* expected) {
         DatabaseImage db = fixture::BulkDatabase(400, 12, 1000);
         const uint32_t highest = NextOf(db, 1);
         const uint32_t last = LastLeaf(db);
         fixture::PutBE(&db.BlockByte(last, 6), highest + 1, 4);
         db.bytes().resize(db.bytes().size() + 1024, 0);
         *expected = "block " + std::to_string(last) + ": next " + std::to_string(highest + 1) +
                     ", its right sibling is 0";
         return db.bytes();
       }},
      {"old layout: the only leaf's next names the block after the highest",
       [](std::string* expected) {
         *expected = "block 2: next 3, its right sibling is 0";
         return OldLayoutWithStrayNext();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected;
    WriteBytes("stray.qb5", c.make(&expected));
    const std::vector<std::string> lines = Findings("stray.qb5");
    EXPECT_TRUE(Has(lines, expected)) << Show(lines);
  }
}

// LocalVerify refuses a file whose length is not the whole blocks its root counts; the
// check counts blocks rounded down and must see the bytes after them as well.
TEST_F(StructureCheckTest, BytesAfterTheLastWholeBlockAreAFinding) {
  DatabaseImage db = fixture::TwoLevelTree();
  db.bytes().resize(db.bytes().size() + 8, 0);
  WriteImage("tail.qb5", db);
  const std::vector<std::string> lines = Findings("tail.qb5");
  EXPECT_TRUE(Has(lines, "file: 6152 bytes long, 8 bytes after its last whole block"))
      << Show(lines);
}

}  // namespace
