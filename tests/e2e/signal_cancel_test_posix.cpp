// Natively the signals that stop a program cancel the build as Escape does: the folder is
// removed, no message is shown, and the cancel status tells the caller that the build was
// cancelled rather than failed.
#include <csignal>

#include "build_test_env.h"
#include "builder/driver/build_state.h"

namespace {

struct SignalCase {
  const char* label;
  int signal;
  int16_t phase;  // the signal arrives as this phase begins
};

int pendingSignal = 0;
int16_t signalPhase = 0;

void RaiseInPhase(int16_t phase) {
  if (phase == signalPhase) {
    std::raise(pendingSignal);
  }
}

class SignalledBuild : public BuildTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  void TearDown() override {
    Build().phaseObserver = nullptr;
    BuildTest::TearDown();
  }
};

TEST_P(SignalledBuild, IsCancelledAndRemovesTheFolder) {
  const SignalCase& c = GetParam();
  pendingSignal = c.signal;
  signalPhase = c.phase;
  Build().phaseObserver = RaiseInPhase;
  const int16_t result = RunBuild("Binding Key=908172\r\n");
  EXPECT_EQ(result, kFinishFailed);
  EXPECT_EQ(BuildCancelStatus(), kErrCancelled);
  EXPECT_EQ(Build().phase, c.phase) << "cancelled in the phase that saw the signal";
  EXPECT_TRUE(messages_.empty()) << messages_[0].text;
  EXPECT_TRUE(FolderNames(Dir() / "out").empty());
  ExpectUserFilesUnchanged();
  struct sigaction after;
  sigaction(c.signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL) << "the signal's own action is back";

  // The next build, which nothing cancels, is not taken for a cancelled one.
  Build().phaseObserver = nullptr;
  EXPECT_EQ(FinishSolution(nullptr), kFinishBuilt);
  EXPECT_EQ(BuildCancelStatus(), kNoErr);
}

const SignalCase kSignalCases[] = {
    {"InterruptWhileCopying", SIGINT, 2},
    {"TerminateWhileCopying", SIGTERM, 2},
    {"HangUpWhileCompacting", SIGHUP, 3},
    {"TerminateWhileWritingTheExecutable", SIGTERM, 4},
    // Payload 16, whose failures are passed over: a cancel there still cancels.
    {"InterruptInAPassedOverPayload", SIGINT, 19},
    {"TerminateInAPassedOverPayload", SIGTERM, 19},
};

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalledBuild, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& p) {
                           return std::string(p.param.label);
                         });

}  // namespace
