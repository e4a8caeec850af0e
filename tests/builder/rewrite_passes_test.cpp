// The two rewrite passes walk a file's references once, yet must leave exactly what one
// RewriteFileReferences per solution file leaves: the same file, byte for byte (the engine
// writes depend on the order of its puts and deletes), and the same log lines in the same
// order. Each case runs both on copies of one database and compares.
#include <map>

#include "build_steps_env.h"
#include "builder/update/file_references.h"
#include "builder/update/rewrite_passes.h"
#include "fslayer/compare_text.h"
#include "solution/naming_rule.h"

namespace {

std::string Serial(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

std::string CountedName(const std::string& name) {
  return static_cast<char>(name.size()) + name;
}

// What the passes are made of, as the update phase had them: one RewriteFileReferences per
// solution file, from the last to the first.
void NormalizeOnePassAtATime(EngineId db, const uint8_t* fileName) {
  for (int32_t j = Solution().fileCount - 1; j >= 0; --j) {
    Str255 full, bare, withQB5, qb5;
    const uint8_t* name = LockEntries()[j].name;
    std::memcpy(full, name, name[0] + 1u);
    UnlockEntries();
    std::memcpy(bare, full, full[0] + 1u);
    StripExtension(bare, true);
    std::memcpy(withQB5, bare, bare[0] + 1u);
    OSSetStr(qb5, ".qb5");
    if (withQB5[0] + qb5[0] <= 255) {
      OSConcatStr(withQB5, withQB5, qb5);
    }
    RewriteFileReferences(db, fileName, full, withQB5, bare);
  }
}

void RenameOnePassAtATime(EngineId db, const uint8_t* fileName) {
  for (int32_t j = Solution().fileCount - 1; j >= 0; --j) {
    Str255 bare, output;
    const uint8_t* name = LockEntries()[j].name;
    std::memcpy(bare, name, name[0] + 1u);
    UnlockEntries();
    StripExtension(bare, true);
    OutputFileName(bare, j, true, output);
    if (!OSEqualStrNoCase(bare, output)) {
      RewriteFileReferences(db, fileName, bare, bare, output);
    }
  }
}

// The log without its time stamps (each line begins with one of 13 characters).
std::string WithoutStamps(const std::string& log) {
  std::string lines;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    end = end == std::string::npos ? log.size() : end;
    if (end > at) {
      lines += log.substr(at + 13, end - at - 13) + "\n";
    }
    at = end + 2;
  }
  return lines;
}

class RewritePasses : public BuildStepTest {
 protected:
  void SetUp() override {
    BuildStepTest::SetUp();
    OSSetStr(fileName_, "Test.qb5");
  }

  void AddFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      ASSERT_EQ(AppendSolutionFile((folder_ + name).c_str()), kNoErr);
    }
    SetPrimaryFile(0);
  }
  void Rename(int32_t index, const std::string& name) {
    Solution().renameFiles = 1;
    RenamedName& slot = LockRenamedNames()[index];
    slot.text[0] = static_cast<uint8_t>(name.size());
    std::memcpy(slot.text + 1, name.data(), name.size());
    slot.text[1 + name.size()] = 0;
    UnlockRenamedNames();
  }

  // A reference with its values as big values, its descriptor and its index entry.
  void MakeReference(uint32_t serial, const std::map<std::string, std::string>& values) {
    uint32_t sum = 0;
    std::string entries;
    for (const auto& [tag, value] : values) {
      PutBig({32, 5, Serial(serial), tag}, value);
      sum += static_cast<uint32_t>(value.size());
      for (char c : value) {
        sum += static_cast<uint8_t>(c);
      }
      entries += tag + Serial(static_cast<uint32_t>(value.size()));
    }
    std::string descriptor = std::string(1, '\x01') + Serial(sum) + std::string(10, '\x07');
    descriptor +=
        std::string{static_cast<char>(values.size() >> 8), static_cast<char>(values.size())};
    Put({32, 5, Serial(serial), 1}, descriptor + entries);
    Put({32, 1, Serial(sum), Serial(serial)}, "");
  }
  // A reference to `name` with paths and location values, as a product file holds one.
  void MakeNamedReference(uint32_t serial, const std::string& name) {
    MakeReference(serial, {{"NAME", CountedName(name)},
                           {"RPTH", "Disk:Data:" + name},
                           {"FPTH", "HD:Data:" + name},
                           {"alis", "alias"},
                           {"SPAT", "spat"}});
  }

  // Runs the passes one at a time on one copy of the database made so far and walked once
  // on another; expects the same bytes and the same log lines.
  void ExpectTheSameAsOnePassAtATime(bool changes = true) {
    LocalClose(Db());
    CloseDatabase();
    std::filesystem::copy_file(dir_ / "Test.qb5", dir_ / "Walked.qb5");
    const std::string logBefore = LogText();
    RunOn("Test.qb5", [this](EngineId db) {
      NormalizeOnePassAtATime(db, fileName_);
      RenameOnePassAtATime(db, fileName_);
    });
    const std::string logOld = LogText().substr(logBefore.size());
    RunOn("Walked.qb5", [this](EngineId db) {
      NormalizeFileReferences(db, fileName_);
      RenameFileReferences(db, fileName_);
    });
    const std::string logNew = LogText().substr(logBefore.size() + logOld.size());
    EXPECT_EQ(WithoutStamps(logNew), WithoutStamps(logOld));
    EXPECT_TRUE(ReadFile("Walked.qb5") == ReadFile("Test.qb5")) << "the files differ";
    EXPECT_EQ(ReadFile("Walked.qb5") != before_, changes);
  }

  template <typename Run>
  void RunOn(const char* name, Run run) {
    FileSpec spec{};
    OSSetStr(spec.name, name);
    std::snprintf(spec.directory, sizeof spec.directory, "%s", folder_.c_str());
    EngineId db = 0;
    LocalGetNewId(&db);
    OpenFileRecord file;
    ASSERT_EQ(LocalOpen(db, &spec, &file, kOpenReadWrite), kNoErr);
    before_ = ReadFile(name);
    run(db);
    LocalClose(db);
    LocalFreeId(db);
  }

  std::string ReadFile(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Str255 fileName_;
  std::string before_;
};

TEST_F(RewritePasses, ManyReferencesAcrossBatchesWithEveryKindOfName) {
  AddFiles({"Sales.qb5", "Stock.qb5", "Customers.qb5", "Ledger"});
  Rename(1, "Inventory");
  Solution().extensionMode = kExtensionAdd;
  CreateDatabase();
  // More references than one batch of keys holds, so the walk reads several batches.
  const char* names[] = {"Stock.qb5", "STOCK.QB5",  "stock", "Customers.qb5", "customers.QB5",
                         "Ledger",    "Ledger.qb5", "Sales", "Outside.qb5",   "Stock.fp5"};
  uint32_t serial = 1;
  for (int round = 0; round < 7; ++round) {
    for (const char* name : names) {
      MakeNamedReference(serial++, name);
    }
  }
  MakeReference(serial++, {{"RPTH", "Disk:Data:Customers.qb5"}});  // rebuilt in the first pass
  MakeReference(serial++, {{"alis", "opaque"}});                   // logged in every pass
  Put({32, 5, Serial(serial++)}, "not a directory");               // logged in every pass
  ExpectTheSameAsOnePassAtATime();
}

TEST_F(RewritePasses, ARenamedReferenceGoesOnMatchingLaterPassesOnly) {
  // Passes run from the last file to the first. Normalizing: "Stock.qb5" becomes "Stock",
  // which the pass of the file named "Stock" (earlier in the list) then rewrites again.
  // Renaming: A is renamed B and B is renamed C, so a reference to A comes to read B in
  // A's pass and C in B's, which comes later; one to B is rewritten once.
  AddFiles({"B.qb5", "Stock", "A.qb5", "Stock.qb5"});
  Rename(0, "C");
  Rename(2, "B");
  CreateDatabase();
  MakeNamedReference(1, "A");
  MakeNamedReference(2, "B.qb5");
  MakeNamedReference(3, "Stock.qb5");
  MakeNamedReference(4, "STOCK");
  ExpectTheSameAsOnePassAtATime();
}

TEST_F(RewritePasses, ADatabaseWithoutReferencesIsLoggedInEveryPass) {
  AddFiles({"Sales.qb5", "Stock.qb5", "Customers.qb5"});
  CreateDatabase();
  Put({2, 77}, "a value");
  ExpectTheSameAsOnePassAtATime(false);
  EXPECT_EQ(Count(LogText(), "ERR 0008"), 2u * 3u) << "once per pass, both ways";
}

}  // namespace
