// The file-reference rewrite on references made for the purpose: the path rewrite, the log
// lines of damaged libraries and references, and the reference index kept in step.
#include "builder/update/file_references.h"

#include <map>

#include "build_steps_env.h"
#include "builder/update/big_value_io.h"
#include "builder/update/reference_index.h"

namespace {

// Four bytes, high byte first, whatever the machine's byte order: 0x1234 gives 00 00 12 34. Serves
// for serials in keys as well as for sums and lengths.
std::string Serial(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// Undoes Serial. The string must hold four bytes from `at` on; nothing is checked here.
uint32_t BigEndian(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) {
    v = v << 8 | static_cast<uint8_t>(s[at + i]);
  }
  return v;
}

class FileReferences : public BuildStepTest {
 protected:
  void SetUp() override {
    BuildStepTest::SetUp();
    CreateDatabase();
    // Only the paths enter the solution's list; no files with these names are made. The tests
    // expect references to these two names to lose their extension.
    for (const char* name : {"Sales.qb5", "Stock.qb5"}) {
      const std::string path = folder_ + name;
      ASSERT_EQ(AppendSolutionFile(path.c_str()), kNoErr);
    }
    SetPrimaryFile(0);
    OSSetStr(fileName_, "Test.qb5");
  }

  // A reference R = serial with four-character tags as big values and its descriptor and
  // index entry as the product keeps them; `storedSum` overrides the descriptor's sum.
  uint32_t MakeReference(uint32_t serial, const std::map<std::string, std::string>& values,
                         std::optional<uint32_t> storedSum = std::nullopt) {
    // The sum adds each value's length and all its bytes. A lone NAME of "Stock.qb5" has 10 bytes
    // with its count byte, so it gives 10 + 9 + 826 = 845.
    uint32_t sum = 0;
    std::string entries;
    for (const auto& [tag, value] : values) {
      PutBig({32, 5, Serial(serial), tag}, value);
      sum += static_cast<uint32_t>(value.size());
      for (char c : value) {
        // The cast keeps bytes from 0x80 up positive where char is signed; without it they would
        // lower the sum.
        sum += static_cast<uint8_t>(c);
      }
      entries += tag + Serial(static_cast<uint32_t>(value.size()));
    }
    const uint32_t stored = storedSum.value_or(sum);
    // Layout: byte 0 is 1, bytes 1 to 4 hold the sum, 5 to 14 are filler, 15 and 16 hold the
    // number of values, and the entries start at 17. Each entry is a four-byte tag and a four-byte
    // length, so n values take 17 + 8n bytes.
    std::string descriptor = std::string(1, '\x01') + Serial(stored) + std::string(10, '\x07');
    descriptor +=
        std::string{static_cast<char>(values.size() >> 8), static_cast<char>(values.size())};
    descriptor += entries;
    Put({32, 5, Serial(serial), 1}, descriptor);
    // The index entry lies under the stored sum and then the serial, so references with equal sums
    // share a directory.
    Put({32, 1, Serial(stored), Serial(serial)}, "");
    return stored;
  }

  std::string ReferenceName(uint32_t serial) const {
    const auto name = GetBig({32, 5, Serial(serial), "NAME"});
    // Skips the count byte; a missing or empty value gives a placeholder that matches no expected
    // name.
    return name && !name->empty() ? name->substr(1) : "<none>";
  }
  uint32_t DescriptorSum(uint32_t serial) const {
    const auto d = Get({32, 5, Serial(serial), 1});
    // The sum ends at byte 4, so a shorter or missing descriptor gives 0.
    return d && d->size() >= 5 ? BigEndian(*d, 1) : 0;
  }

  Str255 fileName_;
};

std::string CountedName(const std::string& name) {
  return static_cast<char>(name.size()) + name;
}

TEST_F(FileReferences, ThePathKeepsItsFoldersAndAPathWithoutThemIsReplacedWhole) {
  MakeReference(1, {{"NAME", CountedName("Stock.qb5")},
                    {"RPTH", "Disk:Data:Stock.qb5"},
                    {"FPTH", "HD:Data:Stock.qb5"}});
  MakeReference(2, {{"NAME", CountedName("Stock.qb5")}, {"RPTH", "Stock.qb5"}});
  // In reference 1 the text up to the last colon is expected to survive and the full path to be
  // removed; reference 2 has no colon, so its whole path becomes the new name.
  NormalizeFileReferences(Db(), fileName_);
  EXPECT_EQ(GetBig({32, 5, Serial(1), "RPTH"}), "Disk:Data:Stock");
  EXPECT_FALSE(Exists({32, 5, Serial(1), "FPTH"}));
  EXPECT_EQ(GetBig({32, 5, Serial(2), "RPTH"}), "Stock");
  EXPECT_EQ(ReferenceName(1), "Stock");
  EXPECT_EQ(LogText().find("MSG 0000"), std::string::npos) << LogText();
}

TEST_F(FileReferences, ADatabaseWithoutReferencesIsLoggedOncePerRewrite) {
  Str255 a, b;
  OSSetStr(a, "A");
  OSSetStr(b, "B");
  RewriteFileReferences(Db(), fileName_, a, a, b);
  RewriteFileReferences(Db(), fileName_, a, a, b);
  const std::string log = LogText();
  EXPECT_EQ(Count(log, "MSG 0000 Possible error found when processing file Test.qb5"), 2u);
  EXPECT_EQ(Count(log, "ERR 0008 Probable corrupt file, library damaged or items missing."), 2u);
}

TEST_F(FileReferences, AMissingNamePartIsRebuiltFromAPathOrReported) {
  MakeReference(1, {{"FPTH", "HD:Data:STOCK.QB5"}});  // no relative path: the full one
  MakeReference(2, {{"alis", "opaque"}});             // nothing to rebuild from
  MakeReference(3, {{"NAME", CountedName("Sales.qb5")}, {"RPTH", "Sales.qb5"}});
  NormalizeFileReferences(Db(), fileName_);
  // The path says STOCK.QB5 but the result is "Stock": the match ignores case and the new name
  // takes the spelling of the solution's list. The log line below still shows the name as the path
  // had it.
  EXPECT_EQ(ReferenceName(1), "Stock");
  EXPECT_EQ(ReferenceName(3), "Sales") << "later references are still rewritten";
  const std::string log = LogText();
  EXPECT_NE(log.find("MSG 0002 Name part of file reference reconstructed as STOCK.QB5"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERR 0003 Possible corrupt file reference causing problems"),
            std::string::npos);
}

TEST_F(FileReferences, TheIndexEntryMovesAndAnEmptiedDirectoryGoes) {
  // References 1 and 2 share one index directory (a stale sum); reference 3 has its own.
  const uint32_t shared = MakeReference(1, {{"NAME", CountedName("Stock.qb5")}}, 0x1234u);
  // Ledger.qb5 is not in the solution's list. Its entry should stay under 0x1234, which also keeps
  // that directory from being emptied when reference 1 moves out.
  MakeReference(2, {{"NAME", CountedName("Ledger.qb5")}}, 0x1234u);
  const uint32_t own = MakeReference(3, {{"NAME", CountedName("Sales.qb5")}});
  NormalizeFileReferences(Db(), fileName_);

  const uint32_t moved = DescriptorSum(1);
  EXPECT_NE(moved, shared);
  EXPECT_TRUE(Exists({32, 1, Serial(moved), Serial(1)}));
  EXPECT_FALSE(Exists({32, 1, Serial(shared), Serial(1)}));
  EXPECT_TRUE(Exists({32, 1, Serial(shared), Serial(2)})) << "the other reference stays";
  EXPECT_TRUE(Exists({32, 1, Serial(DescriptorSum(3)), Serial(3)}));
  EXPECT_NE(DescriptorSum(3), own);
  EXPECT_FALSE(Exists({32, 1, Serial(own)})) << "its emptied directory is gone";
  const auto d = Get({32, 5, Serial(1), 1});
  ASSERT_TRUE(d);
  // 17 fixed bytes and one entry of 8, since NAME is the only value.
  EXPECT_EQ(d->size(), 17u + 8u);
  EXPECT_EQ(d->substr(0, 1), "\x01");
  EXPECT_EQ(d->substr(5, 10), std::string(10, '\x07')) << "bytes it does not own are kept";
  EXPECT_EQ(d->substr(17, 4), "NAME");
}

TEST_F(FileReferences, AReferenceWithMoreValuesThanADescriptorHoldsIsLeftAsStored) {
  std::map<std::string, std::string> values = {{"NAME", CountedName("Stock.qb5")}};
  // With NAME this makes 30 values, a descriptor of 17 + 30 * 8 = 257 bytes. The numbers 10 to 38
  // keep every tag unique and four characters long.
  for (int i = 0; i < 29; ++i) {
    values["V" + std::to_string(10 + i) + "x"] = "value";
  }
  const uint32_t stored = MakeReference(1, values, 0x4242u);
  const auto before = Get({32, 5, Serial(1), 1});
  NormalizeFileReferences(Db(), fileName_);
  EXPECT_EQ(ReferenceName(1), "Stock") << "the name part is still rewritten";
  // The whole descriptor is compared, so the stale sum 0x4242 must survive as well, and the index
  // entry must still lie under it.
  EXPECT_EQ(Get({32, 5, Serial(1), 1}), before);
  EXPECT_TRUE(Exists({32, 1, Serial(stored), Serial(1)}));
  EXPECT_NE(LogText().find("WRN 0006 Possible corrupt file, library may be damaged."),
            std::string::npos);
}

}  // namespace
