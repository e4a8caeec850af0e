// Whole builds of the sample solution for every path through the options, checked through
// the engine: the names in the folder, every reference to a solution file rewritten (name
// part, relative path, location values gone, descriptor sum, index entry), the reference to
// the outside file untouched, the options record where it belongs, the design lock, the
// files compacted and sound, the log, and the user's files unchanged.
#include <algorithm>
#include <set>

#include "build_test_env.h"
#include "database_reader.h"

namespace {

struct OptionsCase {
  const char* label;
  const char* lines;  // options-file lines besides files, location and Auto
  const char* renamedStock;
  // Output names of Sales, Stock and Customers, and the names references give them.
  std::vector<std::string> files;
  std::vector<std::string> referenceNames;
  bool optionsRecord;
  bool runtime;
  bool designLock;
};

const OptionsCase kCases[] = {
    {"Keep",
     "",
     "",
     {"Sales.qb5", "Stock.qb5", "Customers.qb5"},
     {"Sales", "Stock", "Customers"},
     false,
     false,
     false},
    {"AddExtension",
     "AddQBExtension=Add\r\n",
     "",
     {"Sales.qb5", "Stock.qb5", "Customers.qb5"},
     {"Sales.qb5", "Stock.qb5", "Customers.qb5"},
     false,
     false,
     false},
    {"RemoveExtension",
     "AddQBExtension=Remove\r\n",
     "",
     {"Sales", "Stock", "Customers"},
     {"Sales", "Stock", "Customers"},
     false,
     false,
     false},
    {"Rename",
     "",
     "Inventory",
     {"Sales.qb5", "Inventory", "Customers.qb5"},
     {"Sales", "Inventory", "Customers"},
     false,
     false,
     false},
    {"RuntimeWithExtension",
     "Binding Key=908172\r\nExtension=USR\r\n",
     "",
     {"Sales.USR", "Stock.USR", "Customers.USR"},
     {"Sales.USR", "Stock.USR", "Customers.USR"},
     true,
     true,
     false},
    {"Kiosk",
     "Kiosk Mode=1\r\n",
     "",
     {"Sales.qb5", "Stock.qb5", "Customers.qb5"},
     {"Sales", "Stock", "Customers"},
     true,
     false,
     false},
    {"CustomMenus",
     "Rename Script Menu=Reports\r\n",
     "",
     {"Sales.qb5", "Stock.qb5", "Customers.qb5"},
     {"Sales", "Stock", "Customers"},
     true,
     false,
     false},
    {"DesignLock",
     "Remove Access=1\r\n",
     "",
     {"Sales.qb5", "Stock.qb5", "Customers.qb5"},
     {"Sales", "Stock", "Customers"},
     false,
     false,
     true},
};

const std::set<std::string> kLocationTags = {"FPTH", "alis", "Fali", "SPAT", "SRPT"};

class BuildOptions : public BuildTest, public ::testing::WithParamInterface<OptionsCase> {};

// Every reference to a solution file names the expected name in its name part and at the
// end of its relative path, has no location values, and is indexed under its new sum; the
// reference to Ledger.qb5 keeps every value it had.
void ExpectReferences(const DatabaseReader& db, const std::string& file,
                      const std::vector<std::string>& solutionNames) {
  for (const ReferenceRecord& r : db.References()) {
    const std::string name = NamePart(r);
    SCOPED_TRACE(file + " reference to " + name);
    const auto descriptor = r.values.find(std::string(1, '\1'));
    ASSERT_NE(descriptor, r.values.end());
    ASSERT_GE(descriptor->second.size(), 17u);
    const uint32_t sum = ReferenceSum(r);
    EXPECT_EQ(BigEndian32(descriptor->second, 1), sum);
    const size_t entries = static_cast<uint8_t>(descriptor->second[15]) << 8 |
                           static_cast<uint8_t>(descriptor->second[16]);
    EXPECT_EQ(entries, r.values.size() - 1);
    EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(descriptor->second.size())),
              17 + 8 * entries);
    std::string sumKey(4, '\0');
    for (int i = 0; i < 4; ++i) {
      sumKey[static_cast<size_t>(i)] = static_cast<char>(sum >> (24 - 8 * i));
    }
    EXPECT_TRUE(db.Exists({32, 1, sumKey, r.key})) << "no index entry under the new sum";

    if (name == "Ledger.qb5") {
      for (const std::string& tag : kLocationTags) {
        EXPECT_TRUE(r.values.count(tag)) << "outside reference lost " << tag;
      }
      EXPECT_EQ(r.values.at("RPTH"), "Disk:Accounts:Ledger.qb5");
      continue;
    }
    EXPECT_NE(std::find(solutionNames.begin(), solutionNames.end(), name), solutionNames.end())
        << "not rewritten";
    for (const std::string& tag : kLocationTags) {
      EXPECT_FALSE(r.values.count(tag)) << tag << " left behind";
    }
    const auto path = r.values.find("RPTH");
    ASSERT_NE(path, r.values.end());
    const std::string& rpth = path->second;
    EXPECT_EQ(rpth.substr(rpth.size() >= name.size() ? rpth.size() - name.size() : 0), name);
  }
  // Every index directory holds only references that exist, each exactly once.
  std::multiset<std::string> indexed;
  for (const std::string& c : db.Keys({32, 1})) {
    for (const std::string& r : db.Keys({32, 1, c})) {
      indexed.insert(r);
    }
  }
  const std::vector<std::string> references = db.Keys({32, 5});
  EXPECT_EQ(indexed, std::multiset<std::string>(references.begin(), references.end()));
}

void ExpectDesignLocked(const DatabaseReader& db) {
  for (const std::vector<KeyPart>& gone : std::vector<std::vector<KeyPart>>{
           {3, 0}, {4, 0}, {17, 0}, {23, 5, 0}, {23, 14, 0}, {33, 0}, {251, 0}}) {
    EXPECT_FALSE(db.Exists(gone));
  }
  EXPECT_FALSE(db.Exists({3, 5, 1, 5}));
  EXPECT_TRUE(db.Exists({3, 5, 2, 5})) << "kind 3 keeps its value under 5";
  EXPECT_FALSE(db.Exists({3, 5, 2, 25}));
  EXPECT_FALSE(db.Exists({4, 5, 1, 3, 0}));
  const auto flags = db.Get({2, 24});
  ASSERT_TRUE(flags);
  EXPECT_EQ(static_cast<uint8_t>((*flags)[2]), 0x02 | 0x40);
  const auto admin = db.Get({23, 5, 5, 1, 1});
  ASSERT_TRUE(admin);
  EXPECT_EQ(static_cast<uint8_t>((*admin)[0]), 2) << "data byte 0 + 1";
  EXPECT_EQ(static_cast<uint8_t>((*admin)[2]), 0x67) << "privilege bits taken";
  EXPECT_TRUE(db.Get({23, 5, 2}));
}

TEST_P(BuildOptions, ProducesTheSolutionFolder) {
  const OptionsCase& c = GetParam();
  renamedStock_ = c.renamedStock;
  ASSERT_EQ(RunBuild(c.lines), kFinishBuilt) << (messages_.empty() ? "" : messages_[0].text);
  EXPECT_TRUE(messages_.empty()) << messages_[0].text;

  const std::vector<std::string> names = FolderNames(SolutionFolder());
  for (const std::string& file : c.files) {
    EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file << " missing";
  }
  for (const std::string& name : names) {
    EXPECT_NE(name[0], 'x') << "temporary name left: " << name;
  }
  EXPECT_EQ(names.size(), c.files.size() + (c.runtime ? 31u : 0u));
  if (c.runtime) {
    EXPECT_NE(std::find(names.begin(), names.end(), "Sales Solution.EXE"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "QB_USR.DLL"), names.end());
  }

  const char* sources[] = {"Sales.qb5", "Stock.qb5", "Customers.qb5"};
  for (size_t i = 0; i < c.files.size(); ++i) {
    SCOPED_TRACE(c.files[i]);
    const fs::path path = SolutionFolder() / c.files[i];
    DatabaseReader db(path);
    ASSERT_TRUE(db.Opened());
    StructureCheckStats stats;
    EXPECT_EQ(db.StructureFindings(&stats), 0);
    EXPECT_EQ(stats.freeBlocks, 0) << "not compacted";
    EXPECT_LT(fs::file_size(path), fs::file_size(DataPath(sources[i])));

    const auto record = db.Get({2, 77});
    EXPECT_EQ(record.has_value(), c.optionsRecord);
    if (record) {
      ASSERT_EQ(record->size(), 89u);
      EXPECT_EQ((*record)[40], i == 0 ? 1 : 0) << "primary flag";
    }
    ExpectReferences(db, c.files[i], c.referenceNames);
    if (c.designLock) {
      ExpectDesignLocked(db);
    } else {
      EXPECT_TRUE(db.Exists({3, 0}));
    }
  }

  // The damaged reference of Sales was rebuilt from its relative path, once.
  const std::string log = ErrorLogText();
  EXPECT_NE(log.find("MSG 0000 Possible error found when processing file Sales.qb5"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("WRN 0001 Name part of file reference needs reconstruction."),
            std::string::npos);
  EXPECT_NE(log.find("MSG 0002 Name part of file reference reconstructed as Stock.qb5"),
            std::string::npos);
  EXPECT_EQ(log.find("WRN 0001", log.find("WRN 0001") + 1), std::string::npos);
  EXPECT_EQ(log.find("ERR"), std::string::npos) << log;
  ExpectUserFilesUnchanged();
}

INSTANTIATE_TEST_SUITE_P(EveryPath, BuildOptions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OptionsCase>& p) {
                           return std::string(p.param.label);
                         });

}  // namespace
