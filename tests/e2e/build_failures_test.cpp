// Builds that must fail cleanly: a file that will not open (nothing created), a copy that
// fails midway, a cancel in each phase that can be cancelled, a damaged database, and the
// folder names the driver falls back to or refuses.
#include <algorithm>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "build_test_env.h"
#include "builder/driver/build_state.h"
#include "builder/progress/cancel_check.h"

namespace {

class BuildFailures : public BuildTest {
 protected:
  bool OutputEmpty() const { return FolderNames(Dir() / "out").empty(); }
  std::string OnlyMessage() const {
    EXPECT_EQ(messages_.size(), 1u);
    return messages_.empty() ? "" : messages_[0].text;
  }
};

// Phases in which the cancel source answers yes; every other check answers no.
int16_t cancelFrom = 0;
int16_t cancelTo = 0;
bool CancelInPhases() {
  return Build().phase >= cancelFrom && Build().phase <= cancelTo;
}

TEST_F(BuildFailures, AFileThatWillNotOpenStopsBeforeAnythingIsCreated) {
  ASSERT_EQ(RunBuild("", false), 0);
  fs::remove(DataPath("Stock.qb5"));
  EXPECT_EQ(FinishSolution(nullptr), kFinishFailed);
  // The message names the file that will not open and says why.
  EXPECT_EQ(OnlyMessage(), "The solution could not be created. (Phase 0, error -43) " +
                               DataPath("Stock.qb5") +
                               " cannot be opened for reading: no such file or folder.");
  EXPECT_TRUE(OutputEmpty());
}

TEST_F(BuildFailures, AnOccupiedFolderNameGivesTheNextNumber) {
  fs::create_directories(SolutionFolder());
  fs::create_directories(SolutionFolder("1-Sales Solution Folder"));
  ASSERT_EQ(RunBuild(""), kFinishBuilt);
  EXPECT_TRUE(fs::is_empty(SolutionFolder()));
  EXPECT_TRUE(fs::exists(SolutionFolder("2-Sales Solution Folder") / "Stock.qb5"));
}

// The build keeps the folder it made to itself: the location stays as the user chose it
// whatever the build ends with, so the next Finish builds beside the files again rather than
// inside the last build's folder, and the folder ("1-" rule applied) is the build's to tell.
// (Every build here runs with the auto option: one without would show the modal Solution
// Created dialog on Windows.)
// Natively only: the folder's bookkeeping is the builder's own code, the same in both builds,
// and under Wine each of the three builds' progress dialogs costs some two seconds of the
// Windows tests' longest binary.
#ifndef _WIN32
TEST_F(BuildFailures, TheBuildKeepsItsFolderAndLeavesTheLocationAsChosen) {
  fs::create_directories(SolutionFolder());  // taken: the build makes "1-..."
  const std::string first = SolutionFolder("1-Sales Solution Folder").string() + kPathSeparator;
  const std::string second = SolutionFolder("2-Sales Solution Folder").string() + kPathSeparator;
  ASSERT_EQ(RunBuild(""), kFinishBuilt);
  EXPECT_EQ(Solution().location.directory, OutputLocation());
  EXPECT_EQ(BuiltSolutionFolder(), first);
  EXPECT_TRUE(fs::exists(fs::path(first) / "Stock.qb5"));
  EXPECT_TRUE(fs::is_empty(SolutionFolder()));

  cancelFrom = 2;
  cancelTo = 2;
  SetCancelSource(CancelInPhases);
  EXPECT_EQ(FinishSolution(nullptr), kFinishFailed);
  SetCancelSource(nullptr);
  EXPECT_EQ(LastBuildOutcome(), kBuildCancelled);
  EXPECT_EQ(Solution().location.directory, OutputLocation());
  EXPECT_EQ(BuiltSolutionFolder(), second) << "the folder the cancelled build removed";
  EXPECT_FALSE(fs::exists(second));

  // A build refused before it makes a folder names none, not the last one's.
  fs::remove(DataPath("Stock.qb5"));
  EXPECT_EQ(FinishSolution(nullptr), kFinishFailed);
  EXPECT_STREQ(BuiltSolutionFolder(), "");
  EXPECT_EQ(Solution().location.directory, OutputLocation());
}
#endif

TEST_F(BuildFailures, ALocationWithoutRoomForTheFilesIsRefusedAsTooLong) {
  // The folder itself would fit a path, but not a file inside it.
  const size_t room = kPathBufferSize - 1 - OutputLocation().size() - 30;
  const fs::path deep = Dir() / "out" / std::string(room, 'd');
  fs::create_directories(deep);
  ASSERT_EQ(RunBuild("", false), 0);
  std::snprintf(Solution().location.directory, sizeof Solution().location.directory, "%s%c",
                deep.string().c_str(), kPathSeparator);
  EXPECT_EQ(FinishSolution(nullptr), kFinishFailed);
  EXPECT_EQ(OnlyMessage().rfind("The pathname of a solution file is too long. (Phase 0, error -37: "
                                "a file name or path is too long)",
                                0),
            0u)
      << OnlyMessage();
  EXPECT_TRUE(fs::is_empty(deep));
}

struct CancelCase {
  const char* label;
  int16_t from, to;
};

class CancelledBuild : public BuildFailures, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledBuild, RemovesTheFolderWithoutAMessage) {
  const CancelCase& c = GetParam();
  cancelFrom = c.from;
  cancelTo = c.to;
  SetCancelSource(CancelInPhases);
  MakeSample(400);  // several blocks per file, so the copy is cancelled midway
  const int16_t result = RunBuild("Binding Key=908172\r\nRemove Access=1\r\n");
  EXPECT_TRUE(messages_.empty()) << messages_[0].text;
  EXPECT_EQ(result, kFinishFailed);
  EXPECT_EQ(BuildCancelStatus(), kErrCancelled);
  EXPECT_TRUE(OutputEmpty());
  EXPECT_EQ(Build().phase, c.from);
  ExpectUserFilesUnchanged();
}

// A cancel in the payloads whose failures are passed over cancels all the same.
const CancelCase kCancelCases[] = {
    {"Copy", 2, 2},        {"Compaction", 3, 3},       {"Executable", 4, 4},
    {"Payload14", 17, 17}, {"Payloads15To18", 18, 21}, {"Payloads19To31", 22, 22},
};

INSTANTIATE_TEST_SUITE_P(EachPhase, CancelledBuild, ::testing::ValuesIn(kCancelCases),
                         [](const ::testing::TestParamInfo<CancelCase>& p) {
                           return std::string(p.param.label);
                         });

// Bytes written over one block of the user's Stock.qb5 before the build.
struct DamageCase {
  const char* label;
  int64_t offset;
  const char* expected;  // phase and code in the message, and the copy it names
};

class DamagedDatabase : public BuildFailures, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDatabase, FailsWithItsCodeAndLeavesNothing) {
  const fs::path stock = DataPath("Stock.qb5");
  const int64_t size = static_cast<int64_t>(fs::file_size(stock));
  const int64_t offset = GetParam().offset >= 0 ? GetParam().offset : size + GetParam().offset;
  {
    std::fstream file(stock, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    const std::string garbage(64, '\xEE');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  RememberUserFiles();
  const int16_t result = RunBuild("Remove Access=1\r\n");
  EXPECT_EQ(result, kFinishFailed);
  EXPECT_TRUE(OutputEmpty());
  const std::string text = OnlyMessage();
  // The copy opens read-only (the opening check) and then for writing; which of the steps
  // meets the damage depends on the block, but never a success, and never a crash or hang.
  EXPECT_TRUE(text.find(GetParam().expected) != std::string::npos) << text;
  // The log of the failed build names the damaged copy too.
  EXPECT_NE(ErrorLogText().find(std::string("ERR 0020 ") + text), std::string::npos)
      << ErrorLogText();
  ExpectUserFilesUnchanged();
}

const DamageCase kDamageCases[] = {
    {"RootBlock", 2048, "(Phase 3, error 10021) the copy of Stock.qb5: a file is not a database."},
    {"LeftmostLeaf", 3072,
     "(Phase 3, error 10021) the copy of Stock.qb5: a file is not a database."},
    {"LastBlock", -1024,
     "(Phase 3, error 10001) the copy of Stock.qb5: a database file is damaged."},
    {"MiddleBlock", 8 * 1024,
     "(Phase 3, error 10001) the copy of Stock.qb5: a database file is damaged."},
};

INSTANTIATE_TEST_SUITE_P(Blocks, DamagedDatabase, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& p) {
                           return std::string(p.param.label);
                         });

#ifndef _WIN32
// A write that fails in the middle of a copy (here: the file-size limit, natively the
// stand-in for a full disk) ends the build with its code; the folder goes with what was
// already copied.
TEST_F(BuildFailures, ACopyThatFailsMidwayRemovesTheFolder) {
  MakeSample(400);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limited = saved;
  limited.rlim_cur = 20000;
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int16_t result = RunBuild("");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(result, kFinishFailed);
  // Not "a file ended before ...": the copy that could not be written is named, with the
  // platform's cause.
  EXPECT_EQ(OnlyMessage(), "The solution could not be created. (Phase 2, error -39) " +
                               (SolutionFolder() / "x00000002").string() +
                               " cannot be written: the file would be larger than allowed.");
  EXPECT_TRUE(OutputEmpty());
  ExpectUserFilesUnchanged();
}
#endif

}  // namespace
