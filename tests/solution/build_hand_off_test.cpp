// The solution library reaches the build only through the hand-off that start-up sets: an
// options file with Auto=1 builds through it, a path too long for the file list is refused
// with its error message, and without a hand-off nothing is built or shown.
#include <filesystem>
#include <string>
#include <vector>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "common/app_test_env.h"
#include "solution/build_hand_off.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

namespace {

struct HandedOff {
  std::vector<void*> builds;
  std::vector<OSErr> errors;
};

HandedOff& Recorded() {
  static HandedOff handedOff;
  return handedOff;
}

int16_t RecordBuild(void* owner) {
  Recorded().builds.push_back(owner);
  return kFinishBuilt;
}

void RecordBuildError(void*, OSErr code) {
  Recorded().errors.push_back(code);
}

class BuildHandOffTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ResetBuildState();
    Recorded() = HandedOff{};
  }
  // Start-up set the builder's hand-off; this one records what reaches it instead.
  static void RecordHandOff() {
    BuildHandOff recording;
    recording.finishSolution = RecordBuild;
    recording.showBuildError = RecordBuildError;
    SetBuildHandOff(recording);
  }
};

TEST_F(BuildHandOffTest, AnUnattendedOptionsFileBuildsThroughTheHandOff) {
  const std::string sales = MakeDatabase("Sales.qb5");
  std::filesystem::create_directories(DataPath("out"));
  ASSERT_TRUE(Start());
  RecordHandOff();
  int owner = 0;
  ReadOptionsFile(&owner, WriteData("options.txt", "Primary File=" + sales +
                                                       "\r\nSolution Location=" + DataPath("out") +
                                                       kPathSeparator + "\r\nAuto=1\r\n")
                              .c_str());
  EXPECT_EQ(Recorded().builds, std::vector<void*>{&owner});
  EXPECT_EQ(Solution().unattendedBuildResult, kFinishBuilt) << "the hand-off's answer is kept";
  EXPECT_EQ(LastBuildOutcome(), kBuildNotRun) << "the builder itself was not called";
  EXPECT_TRUE(std::filesystem::is_empty(DataPath("out")));
}

TEST_F(BuildHandOffTest, APathTooLongIsRefusedWithTheHandedOffMessage) {
  ASSERT_TRUE(Start());
  RecordHandOff();
  const std::string tooLong = DataPath(std::string(300, 'x') + ".qb5");
  EXPECT_EQ(AddSolutionFile(nullptr, tooLong.c_str()), kErrBadName);
  EXPECT_EQ(Recorded().errors, std::vector<OSErr>{kErrBadName});
  EXPECT_TRUE(messages_.empty()) << "the message is the hand-off's to show";
}

TEST_F(BuildHandOffTest, WithoutAHandOffNothingIsBuiltOrShown) {
  ASSERT_TRUE(Start());
  SetBuildHandOff(BuildHandOff{});
  EXPECT_EQ(HandOffBuild(nullptr), kFinishFailed);
  HandOffBuildError(nullptr, kErrBadName);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(LastBuildOutcome(), kBuildNotRun);
}

}  // namespace
