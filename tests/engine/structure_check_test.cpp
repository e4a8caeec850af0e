// The structural check on damaged files: whatever the links of a file say, the check stays
// inside its own tables and names the block whose fields are wrong.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "fslayer/result_codes.h"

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

// A bulk database (top-level keys of 4 bytes, one index level) with its root's data changed
// by `patch`: 00 04 c c c c (the empty key and leaf 2) at data position 1, then
// 04 k k k k 04 c c c c for each further leaf, the n-th (from 0) at 7 + 10 (n - 1).
DatabaseImage BulkWithRoot(const std::function<void(Bytes& data)>& patch) {
  DatabaseImage db = fixture::BulkDatabase(400, 12, 1000);
  const uint8_t* header = &db.BlockByte(1, 0);
  Bytes data(header + 14, header + 14 + ReadBE(header + 12, 2));
  patch(data);
  fixture::PutBE(&db.BlockByte(1, 12), static_cast<uint32_t>(data.size()), 2);
  std::memcpy(&db.BlockByte(1, 14), data.data(), data.size());
  return db;
}

class StructureCheckTest : public EngineTest {
 protected:
  struct Report {
    int32_t count = -1;
    std::vector<std::string> findings;
    std::vector<std::string> notes;
    StructureCheckStats stats;
  };
  // The check on a file opened read-only.
  Report Check(const std::string& name) {
    Report r;
    const EngineId id = Open(name, kOpenReadOnly);
    EXPECT_NE(id, 0);
    if (id == 0) {
      return r;
    }
    auto take = [](void* c, const char* t) { static_cast<Report*>(c)->findings.push_back(t); };
    auto note = [](void* c, const char* t) { static_cast<Report*>(c)->notes.push_back(t); };
    r.count = CheckDatabaseStructure(id, take, &r, &r.stats, note);
    EXPECT_EQ(r.count, static_cast<int32_t>(r.findings.size()));
    EXPECT_EQ(r.stats.notes, static_cast<int32_t>(r.notes.size()));
    LocalFreeId(id);
    return r;
  }
  std::vector<std::string> Findings(const std::string& name) { return Check(name).findings; }
  // A new database made by the engine, with `patch` applied to its bytes.
  void CreatePatched(const std::string& name, const std::function<void(Bytes&)>& patch) {
    EngineId id = 0;
    LocalGetNewId(&id);
    ASSERT_EQ(LocalCreate(id, SpecFor(name), NewRecord()), kNoErr);
    LocalFreeId(id);
    Bytes bytes = ReadBytes(name);
    patch(bytes);
    WriteBytes(name, bytes);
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

// Where the sibling chain and the separators above it disagree, the finding names the
// block whose bytes are wrong, and every other node of the level is still checked (none of
// them is reported as neither in the tree nor free).
TEST_F(StructureCheckTest, AFindingNamesTheBlockThatIsWrongNotItsNeighbours) {
  struct Case {
    const char* what;
    std::function<DatabaseImage()> make;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"the root lost the separator of leaf 3",
       [] { return BulkWithRoot([](Bytes& d) { d.erase(d.begin() + 6, d.begin() + 16); }); },
       {"block 3: a node of level 0 that no separator names"}},
      {"the separator of leaf 3 names leaf 2 again",
       [] { return BulkWithRoot([](Bytes& d) { fixture::PutBE(&d[12], 2, 4); }); },
       {"block 1: its separator at 7 names block 2 a second time",
        "block 3: a node of level 0 that no separator names"}},
      {"the separators of leaves 3 and 4 swapped their children",
       [] {
         return BulkWithRoot([](Bytes& d) {
           fixture::PutBE(&d[12], 4, 4);
           fixture::PutBE(&d[22], 3, 4);
         });
       },
       {"block 1: its separator at 17 names block 3 out of the sibling order"}},
      {"leaf 4's next leads back to leaf 3",
       [] {
         DatabaseImage db = fixture::BulkDatabase(400, 12, 1000);
         fixture::PutBE(&db.BlockByte(4, 6), 3, 4);
         return db;
       },
       {"block 4: next 3, its right sibling is 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteImage("named.qb5", c.make());
    const std::vector<std::string> lines = Findings("named.qb5");
    EXPECT_EQ(lines, c.findings) << Show(lines);
  }
}

// Offsets in a new file: the version entry of the header's own database, and that of
// block 2 (its tag, length, a zero, then the magic from "VORM").
constexpr size_t kHeaderEntry = 522;
constexpr size_t kBlock2Entry = 3 * 1024 + 14;

// The tool refuses a file whose header's small database fails the version check, however
// sound its blocks: the check reports that refusal.
TEST_F(StructureCheckTest, AFileTheVersionCheckRefusesIsDamaged) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t byte;
    OSErr code;
  };
  const Case cases[] = {
      {"\"VORM\" spelt otherwise", kHeaderEntry + 3, 'X', kErrNotDatabase},
      {"a format digit the engine does not know", kHeaderEntry + 7, '4', kErrBadVersion},
      {"its leaf turned into an index node", 513, 1, kErrNotDatabase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreatePatched("refused.qb5", [&](Bytes& b) { b[c.at] = c.byte; });
    uint8_t text[256];
    ASSERT_EQ(LocalVOCheck(SpecFor("refused.qb5"), text), c.code);
    const std::vector<std::string> expected = {
        "header: the version check refuses the file: " + std::to_string(c.code) + " (" +
        ResultCodeMeaning(c.code) + ")"};
    EXPECT_EQ(Findings("refused.qb5"), expected);
  }
}

// A magic text that differs from the engine's where neither the open nor the version check
// looks is a note: the file is sound (no findings), and the note says where.
TEST_F(StructureCheckTest, AMagicTextDifferingWhereNoCheckLooksIsANoteNotDamage) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t byte;
    const char* note;
  };
  const Case cases[] = {
      {"block 2: \"AUG\" becomes \"BUG\"", kBlock2Entry + 11, 'B',
       "block 2: the version entry holds \"\\x00\\x0e\\x00VORM3016BUG95\", the engine writes "
       "\"\\x00\\x0e\\x00VORM3016AUG95\""},
      {"block 2: the old layout's digit, which the open check accepts", kBlock2Entry + 7, '2',
       "block 2: the version entry holds \"\\x00\\x0e\\x00VORM2016AUG95\", the engine writes "
       "\"\\x00\\x0e\\x00VORM3016AUG95\""},
      {"header: the current layout's digit, which the version check accepts", kHeaderEntry + 7, '3',
       "header: the version entry holds \"\\x00\\x0e\\x00VORM3016AUG95\", the engine writes "
       "\"\\x00\\x0e\\x00VORM2016AUG95\""},
      {"header: the last character", kHeaderEntry + 15, '6',
       "header: the version entry holds \"\\x00\\x0e\\x00VORM2016AUG96\", the engine writes "
       "\"\\x00\\x0e\\x00VORM2016AUG95\""},
  };
  CreatePatched("plain.qb5", [](Bytes&) {});
  const Report plain = Check("plain.qb5");
  EXPECT_EQ(plain.count, 0);
  EXPECT_TRUE(plain.notes.empty()) << Show(plain.notes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreatePatched("noted.qb5", [&](Bytes& b) { b[c.at] = c.byte; });
    const Report r = Check("noted.qb5");
    EXPECT_EQ(r.count, 0) << Show(r.findings);
    EXPECT_EQ(r.notes, std::vector<std::string>{c.note});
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
