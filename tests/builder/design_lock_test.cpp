// The design lock on databases made for the purpose: what it deletes and keeps, the flag,
// the access records and their check sum, computed here by hand from the stored bytes.
#include "builder/update/design_lock.h"

#include "build_steps_env.h"
#include "builder/driver/build_observer.h"
#include "engine/node_fixture.h"

namespace {

class DesignLock : public BuildStepTest {
 protected:
  void SetUp() override {
    BuildStepTest::SetUp();
    CreateDatabase();
  }
  // An access record of `length` data bytes: byte 0, byte 2 and byte 35 as given, zeros
  // elsewhere (no text follows, whatever byte 35 says).
  void PutAccessRecord(int key, int length, uint8_t first, uint8_t privileges, uint8_t textLength) {
    std::string data(static_cast<size_t>(length), '\0');
    data[0] = static_cast<char>(first);
    data[2] = static_cast<char>(privileges);
    data[35] = static_cast<char>(textLength);
    Put({23, 5, 5, key, 1}, data);
  }
  uint32_t StoredCheck() const {
    const auto check = Get({23, 5, 2});
    EXPECT_TRUE(check && check->size() == 5 && (*check)[0] == 0);
    if (!check || check->size() != 5) {
      return 0;
    }
    uint32_t v = 0;
    for (int i = 1; i <= 4; ++i) {
      v = v << 8 | static_cast<uint8_t>((*check)[static_cast<size_t>(i)]);
    }
    return v;
  }
};

TEST_F(DesignLock, ADatabaseWithNothingToLockGetsOnlyTheStartingCheck) {
  Put({17, 0}, "x");
  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);
  EXPECT_FALSE(Exists({17, 0}));
  EXPECT_FALSE(Exists({2, 24})) << "no flags value is made where there was none";
  EXPECT_EQ(StoredCheck(), kAccessCheckSeed);
}

TEST_F(DesignLock, DeletesTheStructureRecordsAndKeepsTheRest) {
  for (const auto& path : std::vector<std::vector<KeyPart>>{
           {3, 0}, {4, 0}, {17, 0}, {23, 5, 0}, {23, 14, 0}, {33, 0}, {251, 0}}) {
    Put(path, "design");
  }
  Put({3, 5, 1, 2}, "\x01");
  Put({3, 5, 1, 5}, "field");
  Put({3, 5, 1, 25}, "calc");
  Put({3, 5, 2, 2}, "\x03");  // kind 3 keeps its value under 5
  Put({3, 5, 2, 5}, "field");
  Put({3, 5, 2, 25}, "calc");
  Put({3, 5, 3, 5}, "field");  // no value under 2: kept
  Put({4, 5, 7, 3, 0}, "part");
  Put({4, 5, 7, 10, 0}, "objects");
  Put({4, 5, 7, 11, 0}, "other");
  Put({2, 24}, std::string("\x00\x10\x02\x00", 4));
  Put({17, 3, 1}, "script list");

  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);
  for (const auto& path : std::vector<std::vector<KeyPart>>{{3, 0},
                                                            {4, 0},
                                                            {17, 0},
                                                            {23, 5, 0},
                                                            {23, 14, 0},
                                                            {33, 0},
                                                            {251, 0},
                                                            {3, 5, 1, 5},
                                                            {3, 5, 1, 25},
                                                            {3, 5, 2, 25},
                                                            {4, 5, 7, 3, 0},
                                                            {4, 5, 7, 10, 0}}) {
    EXPECT_FALSE(Exists(path)) << MakeKeyPath(path).size();
  }
  EXPECT_TRUE(Exists({3, 5, 2, 5}));
  EXPECT_TRUE(Exists({3, 5, 3, 5}));
  EXPECT_TRUE(Exists({4, 5, 7, 11, 0}));
  EXPECT_TRUE(Exists({17, 3, 1}));
  EXPECT_EQ(Get({2, 24}), std::string("\x00\x10\x42\x00", 4));
}

TEST_F(DesignLock, ChangesAndSumsTheAccessRecords) {
  PutAccessRecord(1, 40, 0, 0x00, 4);    // 40 = 36 + 4: nothing added for its length
  PutAccessRecord(2, 41, 255, 0xFF, 4);  // 41: 1 added; byte 0 wraps to 0
  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);

  const auto first = Get({23, 5, 5, 1, 1});
  const auto second = Get({23, 5, 5, 2, 1});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(static_cast<uint8_t>((*first)[0]), 1);
  EXPECT_EQ(static_cast<uint8_t>((*second)[0]), 0);
  EXPECT_EQ(static_cast<uint8_t>((*second)[2]), 0x67);
  // Words from the length byte on: the first record gives 28 01 00 00 and, with its data
  // byte 35 at byte 36, 04 00 00 00; the second 29 00 00 67 and 04 00 00 00.
  uint32_t expected = kAccessCheckSeed;
  expected ^= 0x28010000u ^ 0x04000000u;
  expected += 1;
  expected ^= 0x29000067u ^ 0x04000000u;
  EXPECT_EQ(StoredCheck(), expected);
}

TEST_F(DesignLock, ApplyingItTwiceCountsTwiceAndClearsOnce) {
  PutAccessRecord(1, 40, 7, 0xFF, 4);
  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);
  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);
  const auto record = Get({23, 5, 5, 1, 1});
  ASSERT_TRUE(record);
  EXPECT_EQ(static_cast<uint8_t>((*record)[0]), 9);
  EXPECT_EQ(static_cast<uint8_t>((*record)[2]), 0x67);
}

TEST_F(DesignLock, ARecordLongerThanSixtySevenBytesIsChangedAndSummedWhole) {
  PutAccessRecord(1, 100, 1, 0x18, 64);  // 100 = 36 + 64
  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);
  const auto record = Get({23, 5, 5, 1, 1});
  ASSERT_TRUE(record);
  ASSERT_EQ(record->size(), 100u);
  EXPECT_EQ(static_cast<uint8_t>((*record)[2]), 0x00);
  EXPECT_EQ(StoredCheck(), kAccessCheckSeed ^ 0x64020000u ^ 0x40000000u);
}

TEST_F(DesignLock, EveryRecordOfALongDirectoryIsReached) {
  // More access records than one batch of keys, so the walk resumes after its last key.
  constexpr int kRecords = 75;
  for (int k = 1; k <= kRecords; ++k) {
    PutAccessRecord(k, 36, static_cast<uint8_t>(k), 0xFF, 0);
  }
  EXPECT_EQ(ApplyDesignLock(Db()), kNoErr);
  for (int k = 1; k <= kRecords; ++k) {
    const auto record = Get({23, 5, 5, k, 1});
    ASSERT_TRUE(record);
    EXPECT_EQ(static_cast<uint8_t>((*record)[0]), k + 1) << k;
  }
}

}  // namespace

namespace {

using fixture::Bytes;
using fixture::Closer;
using fixture::DataEntry;

// A directory's opener with a one-byte key (fixture::Opener builds the same; GCC 12 sees a
// false overflow in it for a key of one byte).
Bytes Opener(uint8_t key) {
  return Bytes{0xC1, key};
}

struct ObservedRecords {
  std::vector<std::string> removed;
  std::vector<std::string> written;
};

void RecordChanged(void* context, int32_t /*fileIndex*/, const uint8_t* keyPath,
                   RecordChange change) {
  auto* records = static_cast<ObservedRecords*>(context);
  const std::string path(reinterpret_cast<const char*>(keyPath), keyPath[0] + 1u);
  (change == RecordChange::kRemoved ? records->removed : records->written).push_back(path);
}

// A file whose directory holds a data entry with a key of no bytes (the first entry of a
// file has one; elsewhere it is damage) before the value `victim`.
std::string WriteFileWithEmptyKey(const std::string& path, const std::vector<Bytes>& openers,
                                  uint8_t victimKey, const std::string& victimValue) {
  // Byte by byte into room reserved ahead: GCC 12 sees a false overflow in inserts here.
  Bytes leaf;
  leaf.reserve(1010);
  auto append = [&leaf](const Bytes& part) {
    for (uint8_t byte : part) {
      leaf.push_back(byte);
    }
  };
  append(fixture::VersionEntry());
  for (const Bytes& opener : openers) {
    append(opener);
  }
  append(DataEntry({}, Bytes(40, 1)));
  append(DataEntry({victimKey}, Bytes(victimValue.begin(), victimValue.end())));
  for (size_t level = 0; level <= openers.size(); ++level) {
    append(Closer());
  }
  fixture::DatabaseImage image;
  image.SetBlock(1, fixture::IndexNode(1, {fixture::Separator({}, 2), Closer()}));
  fixture::NodeImage node;
  node.data = leaf;
  image.SetBlock(2, node);
  return image.WriteFile(path) ? "" : "cannot write " + path;
}

// A key of no bytes is no component a path can be built with: the lock must not go on with
// the path cut short, which names another record ([3, 5, 25] for [3, 5, K, 25], the value
// [23, 5, 5, 1] for the access record [23, 5, 5, K, 1]). The plan, which changes nothing,
// shows what the lock would do with it.
TEST_F(DesignLock, AKeyNoPathCanHoldFailsTheLockAndNamesNoOtherRecord) {
  const struct {
    const char* what;
    std::vector<Bytes> openers;  // down to the directory walked
    std::vector<KeyPart> victim;
  } cases[] = {
      {"layouts", {Opener(3), Opener(5)}, {3, 5, 25}},
      {"access records", {Opener(23), Opener(5), Opener(5)}, {23, 5, 5, 1}},
  };
  const std::string victimValue(40, '\x07');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseDatabase();
    const std::string name = std::string(c.what) + ".qb5";
    ASSERT_EQ(WriteFileWithEmptyKey(folder_ + name, c.openers,
                                    static_cast<uint8_t>(c.victim.back().bytes[0]), victimValue),
              "");
    std::memset(&spec_, 0, sizeof spec_);
    OSSetStr(spec_.name, name.c_str());
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s", folder_.c_str());
    LocalGetNewId(&db_);
    ASSERT_EQ(LocalOpen(db_, &spec_, &file_, kOpenReadOnly), kNoErr);
    ASSERT_EQ(Get(c.victim), victimValue);

    ObservedRecords records;
    BuildObserver observer;
    observer.context = &records;
    observer.recordChanged = RecordChanged;
    SetBuildObserver(&observer);
    const OSErr planned = PlanDesignLock(Db());
    SetBuildObserver(nullptr);
    EXPECT_EQ(planned, kErrDamaged);
    const std::string victimPath = MakeKeyPath(c.victim);
    for (const std::string& path : records.removed) {
      EXPECT_NE(path, victimPath) << "removed";
    }
    for (const std::string& path : records.written) {
      EXPECT_NE(path, victimPath) << "written";
    }
    LocalClose(db_);
  }
}

}  // namespace
