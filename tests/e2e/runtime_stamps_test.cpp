// What a runtime build stores, read back from the folder: the binding key decoded from the
// options record of every database and of the runtime, and the names and extension stamped
// into the runtime executable and its user library, found where the placeholders of the
// program's own payloads stand.
#include <algorithm>

#include "build_test_env.h"
#include "builder/runtime/payload_source.h"
#include "database_reader.h"
#include "fslayer/char_tables.h"
#include "solution/binding_key.h"
#include "solution/options_record.h"

namespace {

// Windows character set: e-acute is 0xE9 here and 0x8E in the engine set.
const std::string kBindingKey = "K\xE9y-908172";
const char* const kBuildLines = "Binding Key=K\xE9y-908172\r\nExtension=ABC\r\n";

struct DecodedKey {
  std::string key;  // Windows character set
  bool sumMatches = false;
};

// `record` is the options record without its count byte, as [2, 77] holds it: offsets are
// one less than in the counted record.
DecodedKey DecodeBindingKey(const std::string& record) {
  DecodedKey decoded;
  const auto at = [&record](int32_t counted) {
    return static_cast<uint8_t>(record[static_cast<size_t>(counted - 1)]);
  };
  const int32_t length = at(kRecordKeyLengthOffset);
  if (length > kRecordKeyCapacity) {
    return decoded;
  }
  uint8_t previous = kBindingKeySeed;
  uint32_t sum = static_cast<uint32_t>(length);
  std::string engine;
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t stored = at(kRecordKeyOffset + i);
    engine += static_cast<char>(stored ^ previous);
    previous = stored;
    sum += stored;
  }
  decoded.key.resize(engine.size());
  OSToWindowsChars(engine.data(), decoded.key.data(), static_cast<int32_t>(engine.size()));
  uint32_t stored = 0;
  for (int32_t i = 0; i < 4; ++i) {
    stored = stored << 8 | at(kRecordCheckSumOffset + i);
  }
  decoded.sumMatches = stored == sum;
  return decoded;
}

std::string PayloadText(int16_t resource) {
  PayloadBytes payload;
  if (!FindPayloadBytes(resource, &payload)) {
    return "";
  }
  return std::string(reinterpret_cast<const char*>(payload.bytes), payload.size);
}

std::string Wide(const std::string& text) {
  std::string wide;
  for (char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// Where the unstamped payload holds `marker`; stamping writes over the slots in place, so
// the stamped file holds its values at the same offsets.
std::vector<size_t> Occurrences(const std::string& payload, const std::string& marker) {
  std::vector<size_t> found;
  for (size_t at = payload.find(marker); at != std::string::npos;
       at = payload.find(marker, at + 1)) {
    found.push_back(at);
  }
  return found;
}

struct StampedSlot {
  const char* label;
  std::string marker;
  std::string expected;  // the bytes the slot must begin with
};

class RuntimeStamps : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    if (PayloadText(1).empty()) {
      GTEST_SKIP() << "this build links no payloads";
    }
    ASSERT_EQ(RunBuild(kBuildLines), kFinishBuilt) << (messages_.empty() ? "" : messages_[0].text);
  }

  std::string PrimaryRecord() const {
    DatabaseReader db(SolutionFolder() / "Sales.ABC");
    EXPECT_TRUE(db.Opened());
    return db.Get({2, 77}).value_or("");
  }
};

TEST_F(RuntimeStamps, EveryFileStoresTheBindingKeyGiven) {
  const char* files[] = {"Sales.ABC", "Stock.ABC", "Customers.ABC"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    DatabaseReader db(SolutionFolder() / file);
    ASSERT_TRUE(db.Opened());
    const auto record = db.Get({2, 77});
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), static_cast<size_t>(kOptionsRecordCount));
    const DecodedKey decoded = DecodeBindingKey(*record);
    EXPECT_EQ(decoded.key, kBindingKey);
    EXPECT_TRUE(decoded.sumMatches);
    EXPECT_EQ((*record)[kRecordPrimaryOffset - 1], file == files[0] ? 1 : 0) << "primary flag";
  }
}

// Each marker of the payload's placeholders now reads the solution's value, in the
// executable and in the user library alike; the record there is the primary file's with its
// primary flag cleared.
TEST_F(RuntimeStamps, TheRuntimeCarriesTheSolutionsNamesExtensionAndKey) {
  std::string record = std::string(1, static_cast<char>(kOptionsRecordCount)) + PrimaryRecord();
  ASSERT_EQ(record.size(), static_cast<size_t>(kOptionsRecordLength));
  record[kRecordPrimaryOffset] = 0;
  std::string wideBlank = Wide("Sales Solution");
  wideBlank += Wide(std::string(31 - 14, ' '));
  const StampedSlot slots[] = {
      {"library name", "QBRSRC.DLL", "QB_ABC.DLL"},
      {"extension", ".USR", ".ABC"},
      {"lower-case extension", ".usr", ".ABC"},
      {"wide extension", Wide(".USR"), Wide(".ABC")},
      {"wide lower-case extension", Wide(".usr"), Wide(".ABC")},
      {"primary file", "UFSS56789", std::string("Sales.ABC\0", 10)},
      {"solution name as held", "UFSN567890", std::string("Sales Solution\0", 15)},
      {"wide solution name", Wide("UFSN567890"), Wide(std::string("Sales Solution\0", 15))},
      {"wide blank-padded name", Wide("UFSB567890"), wideBlank},
      {"solution name", "UFSNN6789", std::string("Sales Solution\0", 15)},
      {"options record", std::string("Y\0\x04UFST\0\0\0", 10), record},
  };
  const std::pair<int16_t, const char*> runtime[] = {{1, "Sales Solution.EXE"}, {2, "QB_ABC.DLL"}};
  for (const auto& [resource, name] : runtime) {
    const std::string payload = PayloadText(resource);
    const std::string written = ReadWholeFile(SolutionFolder() / name);
    ASSERT_EQ(written.size(), payload.size()) << name;
    for (const StampedSlot& slot : slots) {
      SCOPED_TRACE(std::string(name) + ", " + slot.label);
      const std::vector<size_t> offsets = Occurrences(payload, slot.marker);
      EXPECT_FALSE(offsets.empty()) << "the payload has no such placeholder";
      for (size_t at : offsets) {
        EXPECT_EQ(written.substr(at, slot.expected.size()), slot.expected) << "at " << at;
      }
    }
    const std::vector<size_t> records = Occurrences(payload, slots[10].marker);
    ASSERT_FALSE(records.empty());
    const DecodedKey decoded =
        DecodeBindingKey(written.substr(records.front() + 1, kOptionsRecordCount));
    EXPECT_EQ(decoded.key, kBindingKey) << name;
    EXPECT_TRUE(decoded.sumMatches) << name;
  }
}

}  // namespace
