// Creating, opening, checking and closing database files, and the id table.
#include <cstring>

#include "engine/database_header.h"
#include "engine_test_env.h"

using fixture::Bytes;

namespace {

// Takes database files through create, open, version check and close, and the id table from its
// first id to its last. A test takes an id, binds a file to it by create or open, and then looks
// at the bytes, the walk or the codes that result. Bytes of a new file are read from disk only
// after the close, because its blocks wait in the cache until then. Where an open or create must
// fail, the id has to stay unbound as well. Blocks are cut from an image behind its 2048-byte
// header, so block 1 covers bytes 2048 to 3071.
Bytes BlockOf(const Bytes& file, uint32_t n) {
  return Bytes(file.begin() + (n + 1) * 1024, file.begin() + (n + 2) * 1024);
}

}  // namespace

TEST_F(EngineTest, CreateWritesTheHeaderAndBothBlocksByteForByte) {
  EngineId id = 0;
  LocalGetNewId(&id);
  ASSERT_EQ(LocalCreate(id, SpecFor("new.qb5"), NewRecord()), kNoErr);
  // Blocks 1 and 2 wait in the cache until the close.
  LocalClose(id);
  const Bytes file = ReadBytes("new.qb5");
  ASSERT_EQ(file.size(), 4096u);

  const std::string notice(kHeaderNotice);
  ASSERT_EQ(notice.size(), 37u);
  EXPECT_EQ(notice.front(), ' ');
  EXPECT_EQ(notice.back(), ' ');
  const Bytes header(file.begin(), file.begin() + 2048);
  EXPECT_EQ(header, fixture::HeaderImage(notice));

  fixture::NodeImage root = fixture::IndexNode(1, {fixture::Separator({}, 2), fixture::Closer()});
  // In the root, next is the highest block in use and not a sibling; a new file ends at block 2.
  root.next = 2;
  EXPECT_EQ(BlockOf(file, 1), fixture::EncodeBlock(root));
  EXPECT_EQ(BlockOf(file, 2),
            fixture::EncodeBlock(fixture::LeafNode({fixture::VersionEntry(), fixture::Closer()})));
}

TEST_F(EngineTest, NewDatabaseIsCheckedAndWalkedAsDescribed) {
  EngineId id = 0;
  LocalGetNewId(&id);
  ASSERT_EQ(LocalCreate(id, SpecFor("new.qb5"), NewRecord()), kNoErr);
  uint8_t key[65];
  uint8_t value[1010];
  int32_t length = -1;
  ASSERT_TRUE(LocalNext(id, key, value, &length));
  EXPECT_EQ(Bytes(key, key + 2), (Bytes{0x01, 0x00}));
  const Bytes versionEntry = fixture::VersionEntry();
  EXPECT_EQ(Bytes(value, value + length), Bytes(versionEntry.begin() + 2, versionEntry.end()));
  // The version entry is the sole entry of a new database, so the second step already ends the
  // walk.
  EXPECT_FALSE(LocalNext(id, key, value, &length));

  // The current layout holds no version text; the header's old database does.
  uint8_t text[256];
  EXPECT_FALSE(LocalGetVersion(id, text));
  EXPECT_EQ(Chars(text), fixture::Key("?.??"));
  LocalClose(id);

  EXPECT_EQ(LocalVOCheck(SpecFor("new.qb5"), text), kNoErr);
  EXPECT_EQ(Chars(text), fixture::Key("Pro 3.0"));
  // Nothing stays open: the file can be opened for writing again.
  EXPECT_NE(Open("new.qb5", kOpenReadWrite), 0);
}

TEST_F(EngineTest, OpenRefusesWhatIsNotADatabaseOfThisFormat) {
  WriteBytes("short.qb5", Bytes(1000, 0));
  fixture::DatabaseImage digit4;
  // Apart from the digit in its version entry this file is well formed, so the refusal must come
  // from the version and carry a code of its own.
  digit4.SetBlock(1, fixture::IndexNode(1, {fixture::Separator({}, 2), fixture::Closer()}));
  digit4.SetBlock(2, fixture::LeafNode({fixture::VersionEntry('4'), fixture::Closer()}));
  WriteImage("digit4.qb5", digit4);
  Bytes garbage(8192, 0x5A);
  WriteBytes("garbage.qb5", garbage);

  struct Case {
    const char* name;
    uint8_t mode;
    OSErr expected;
  };
  const Case cases[] = {
      {"short.qb5", kOpenReadWrite, kErrNotDatabase},
      {"short.qb5", kOpenReadOnly, kErrNotDatabase},
      {"digit4.qb5", kOpenReadWrite, kErrBadVersion},
      {"digit4.qb5", kOpenReadOnly, kErrBadVersion},
      {"garbage.qb5", kOpenReadOnly, kErrNotDatabase},
      {"missing.qb5", kOpenReadOnly, kErrNotFound},
  };
  for (const Case& c : cases) {
    EngineId id = 0;
    LocalGetNewId(&id);
    // Kept in a variable because LocalGetFilePtr gives null after a failed open, and the flags can
    // then be read through this pointer only.
    OpenFileRecord* record = NewRecord();
    EXPECT_EQ(LocalOpen(id, SpecFor(c.name), record, c.mode), c.expected) << c.name;
    EXPECT_EQ(LocalGetFilePtr(id), nullptr);
    EXPECT_NE(record->flags & kFileReadOnly, 0) << "a failed open never writes";
    LocalFreeId(id);
  }
  uint8_t text[256];
  EXPECT_EQ(LocalVOCheck(SpecFor("short.qb5"), text), kErrNotDatabase);
  EXPECT_EQ(Chars(text), fixture::Key("?.??"));
}

// An old-layout file: block n at (n - 1) * 512; a root separator with a 2-byte child.
fixture::Bytes OldLayoutFile() {
  Bytes f(2048, 0);
  // The last two of the ten header bytes count the five entry bytes behind them: empty key, value
  // length 2, child 00 02 and the closer C0.
  const uint8_t root[] = {0, 1, 0, 0, 0, 3, 0, 1, 0, 5, 0x00, 0x02, 0x00, 0x02, 0xC0};
  std::memcpy(&f[0], root, sizeof root);
  const Bytes leaf =
      fixture::Cat({fixture::VersionEntry('2'), fixture::Opener({0x02}),
                    fixture::DataEntry({0x05}, fixture::Key("Pro 2.1")), fixture::Closer(),
                    fixture::DataEntry({0x07}, {0xAB}), fixture::Closer()});
  // The high byte of the count is fixed at 0, so the entries must stay below 256 bytes. They start
  // behind this header, at 512 + 10 = 522.
  const uint8_t leafHeader[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, static_cast<uint8_t>(leaf.size())};
  std::memcpy(&f[512], leafHeader, sizeof leafHeader);
  std::memcpy(&f[522], leaf.data(), leaf.size());
  return f;
}

TEST_F(EngineTest, OldLayoutOpensReadOnlyOnly) {
  WriteBytes("old.qb5", OldLayoutFile());
  OSErr err = kNoErr;
  EXPECT_EQ(Open("old.qb5", kOpenReadWrite, &err), 0);
  EXPECT_EQ(err, kErrNotDatabase);

  const EngineId id = Open("old.qb5", kOpenReadOnly, &err);
  ASSERT_EQ(err, kNoErr);
  uint8_t value[256];
  // Without a length pointer the value comes back with its count in front, which Chars takes off.
  ASSERT_TRUE(LocalGet(id, Path({{0x07}}).data(), value, nullptr));
  EXPECT_EQ(Chars(value), (Bytes{0xAB}));
  EXPECT_NE(LocalGetFilePtr(id)->flags & kFileOldLayout, 0);

  // The file holds its version text at [02, 05] only.
  uint8_t text[256];
  EXPECT_EQ(LocalVOCheck(SpecFor("old.qb5"), text), kNoErr);
  EXPECT_EQ(Chars(text), fixture::Key("Pro 2.1"));
}

TEST_F(EngineTest, CreateInAMissingFolderFailsAndLeavesNoFile) {
  FileSpec* spec = SpecFor("x.qb5");
  std::string directory = std::string(spec->directory) + "no-such-folder";
  directory += kPathSeparator;
  std::snprintf(spec->directory, sizeof spec->directory, "%s", directory.c_str());
  EngineId id = 0;
  LocalGetNewId(&id);
  OpenFileRecord* record = NewRecord();
  EXPECT_EQ(LocalCreate(id, spec, record), kErrCreateFailed);
  EXPECT_EQ(LocalGetFilePtr(id), nullptr);
  EXPECT_FALSE(OSExists(spec));
}

TEST_F(EngineTest, IdsAreHandedOutInOrderAndReused) {
  EngineId ids[200];
  for (int i = 0; i < 200; ++i) {
    LocalGetNewId(&ids[i]);
    ASSERT_EQ(ids[i], i + 1);
  }
  // Starts at -1 so that the 0 expected below must have been written by the call.
  EngineId none = -1;
  LocalGetNewId(&none);
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(FailureWasTold(kHookNoFreeId));
  LocalFreeId(57);
  LocalFreeId(57);  // twice: the free list must hold it once
  EngineId again = 0;
  LocalGetNewId(&again);
  EXPECT_EQ(again, 57);
  LocalGetNewId(&again);
  // Had the second free listed 57 again, this call would hand out an id already in use; 0 shows
  // that the table is full once more.
  EXPECT_EQ(again, 0);
}

TEST_F(EngineTest, ClosingTheOwnerUnbindsItsPointersAndFreeIdClosesFirst) {
  WriteImage("a.qb5", fixture::EmptyDatabase());
  const EngineId owner = Open("a.qb5", kOpenReadWrite);
  ASSERT_NE(owner, 0);
  EngineId pointer = 0;
  LocalGetNewId(&pointer);
  LocalCopyPtr(owner, pointer);
  EXPECT_EQ(LocalGetFilePtr(pointer), LocalGetFilePtr(owner));
  EXPECT_EQ(LocalEqPtr(owner, pointer), 1);

  LocalClose(pointer);  // a pointer's close never closes the file
  EXPECT_NE(LocalGetFilePtr(owner), nullptr);
  // Bound afresh, so that the null seen after the owner's close cannot come from the pointer's own
  // close above.
  LocalCopyPtr(owner, pointer);
  LocalClose(owner);
  EXPECT_EQ(LocalGetFilePtr(pointer), nullptr);
  EXPECT_EQ(LocalGetFilePtr(owner), nullptr);
  LocalClose(pointer);  // changes nothing more

  const EngineId reopened = Open("a.qb5", kOpenReadWrite);
  ASSERT_NE(reopened, 0);
  // Fetched while the id still leads to the file. The record belongs to the test and outlives the
  // id, so its handle can show that freeing the id closed the file.
  OpenFileRecord* record = LocalGetFilePtr(reopened);
  LocalFreeId(reopened);
  EXPECT_EQ(record->handle, kInvalidHandle);
}

TEST_F(EngineTest, VersionCheckReadsOnlyTheHeadersOldDatabase) {
  fixture::DatabaseImage db = fixture::EmptyDatabase();
  db.bytes()[522 + 18] = 0x45;  // the header's [02, 08] becomes [02, 05]
  // The new text is as long as the "Pro 3.0" it replaces, seven characters, so the entry's length
  // and everything behind it stay right.
  std::memcpy(&db.bytes()[522 + 20], "Pro 5.5", 7);
  for (size_t i = 2048; i < db.bytes().size(); ++i) {
    db.bytes()[i] = 0xEE;  // the current layout's blocks are never looked at
  }
  WriteImage("v.qb5", db);
  uint8_t text[256];
  EXPECT_EQ(LocalVOCheck(SpecFor("v.qb5"), text), kNoErr);
  EXPECT_EQ(Chars(text), fixture::Key("Pro 5.5"));
  // An open does look at them: for writing it refuses the file; read-only it falls back to
  // the old layout and so reads the header's own database.
  OSErr err = kNoErr;
  EXPECT_EQ(Open("v.qb5", kOpenReadWrite, &err), 0);
  EXPECT_EQ(err, kErrNotDatabase);
  const EngineId id = Open("v.qb5", kOpenReadOnly, &err);
  ASSERT_NE(id, 0);
  EXPECT_NE(LocalGetFilePtr(id)->flags & kFileOldLayout, 0);
}
