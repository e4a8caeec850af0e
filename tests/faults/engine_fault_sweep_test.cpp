// The engine's sweep: the write scripts of the differential run (tools/workload), each run on
// a new database and compacted, once for every platform call of every kind that a clean run
// makes, with that call failing. Every run must end with the database either marked damaged
// (or refused with a result) or, when nothing was reported, byte for byte the clean run's and
// sound: never silently wrong. The sanitizer build runs it; CI takes every
// kStepInCI-th point of each kind, ZUZ_FAULT_SWEEP_STEP=1 (scripts/fault-sweep.sh) all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "engine_scripts.h"
#include "fault_test_support.h"
#include "script_runner.h"

namespace {

constexpr uint32_t kStepInCI = 1;

uint32_t SweepStep() {
  const char* text = std::getenv("ZUZ_FAULT_SWEEP_STEP");
  const long step = text != nullptr ? std::atol(text) : 0;
  return step > 0 ? static_cast<uint32_t>(step) : kStepInCI;
}

struct RunOutcome {
  bool started = false;
  // A result, a refused line or a damaged mark: what a caller sees. The hook alone is not
  // enough: it hears of every failed transfer, also of one whose repetition succeeded.
  bool reported = false;
  std::string why;
};

int ScriptKindOps(const std::string& kind) {
  return kind == "tree" ? 40 : 150;
}

class EngineFaultSweep : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  // Creates the database, runs the script, compacts and closes it, with `plan` set from the
  // create on (nullptr: a counting plan).
  RunOutcome RunOnce(const FaultPlan& plan, const std::string& name) {
    RunOutcome outcome;
    OSInitSupport(nullptr, nullptr);
    if (!InitCachePart1() || !InitVORM(20) || !InitCachePart2()) {
      ADD_FAILURE() << "no engine";
      return outcome;
    }
    outcome.started = true;
    FileSpec spec = SpecIn(folder_.path(), name);
    OpenFileRecord record;
    EngineId id = 0;
    LocalGetNewId(&id);
    SetFaultPlan(plan);
    const OSErr created = LocalCreate(id, &spec, &record);
    if (created != kNoErr) {
      outcome.reported = true;
      outcome.why = "create gave " + std::to_string(created);
    } else {
      const ScriptOutcome ran = RunScript(id, script_);
      if (ran.line != 0) {
        outcome.reported = true;
        outcome.why = "line " + std::to_string(ran.line) + ": " + ran.error;
      }
      const OSErr compacted = LocalCompress(id);
      if (compacted != kNoErr) {
        outcome.reported = true;
        outcome.why += " compress gave " + std::to_string(compacted);
      }
      LocalClose(id);
      if (record.damaged != 0) {
        outcome.reported = true;
        outcome.why += std::string(" damaged at ") + (record.damagedAt ? record.damagedAt : "?") +
                       ":" + std::to_string(record.damagedLine);
      }
    }
    for (int i = 0; i < kFaultKindCount; ++i) {
      calls_[i] = FaultCalls(static_cast<FaultKind>(i));
    }
    ClearFaultPlan();
    LocalFreeId(id);
    DisposeVORM();
    DisposeCache();
    OSStopSupport();
    return outcome;
  }

  // Zero findings of the structural check and of verification on the file, opened read-only.
  std::string Soundness(const std::string& name) {
    OSInitSupport(nullptr, nullptr);
    std::string verdict;
    if (!InitCachePart1() || !InitVORM(20) || !InitCachePart2()) {
      return "no engine";
    }
    FileSpec spec = SpecIn(folder_.path(), name);
    OpenFileRecord record;
    EngineId id = 0;
    LocalGetNewId(&id);
    const OSErr opened = LocalOpen(id, &spec, &record, kOpenReadOnly);
    if (opened != kNoErr) {
      verdict = "open gave " + std::to_string(opened);
    } else {
      const OSErr verified = LocalVerify(id);
      std::string first;
      const int32_t findings = CheckDatabaseStructure(
          id,
          [](void* context, const char* text) {
            auto* kept = static_cast<std::string*>(context);
            if (kept->empty()) {
              *kept = text;
            }
          },
          &first, nullptr);
      if (verified != kNoErr || findings != 0 || LocalIsDamaged(id)) {
        verdict =
            "verify " + std::to_string(verified) + ", " + std::to_string(findings) + " findings";
      }
    }
    LocalFreeId(id);
    DisposeVORM();
    DisposeCache();
    OSStopSupport();
    return verdict;
  }

  std::string FileBytes(const std::string& name) const {
    return ReadWholeFile((folder_.path() / name).string());
  }

  ScratchFolder folder_{std::string("engine-sweep-") + GetParam()};
  std::string script_;
  uint32_t calls_[kFaultKindCount] = {};  // of the last run, by kind
};

TEST_P(EngineFaultSweep, EveryFailedCallEndsSoundOrMarked) {
  const std::string kind = GetParam();
  ASSERT_TRUE(MakeEngineScript(kind, 7, ScriptKindOps(kind), &script_));
  const RunOutcome clean = RunOnce(FaultPlan{}, "clean.qb5");
  ASSERT_FALSE(clean.reported) << clean.why;
  ASSERT_EQ(Soundness("clean.qb5"), "");
  uint32_t counts[kFaultKindCount];
  std::memcpy(counts, calls_, sizeof counts);
  const std::string reference = FileBytes("clean.qb5");
  const uint32_t step = SweepStep();
  int points = 0, reportedPoints = 0;
  for (int i = 0; i < kFaultKindCount; ++i) {
    const auto faultKind = static_cast<FaultKind>(i);
    for (uint32_t n = 1; n <= counts[i]; n += step) {
      for (bool lasting : {false, true}) {
        FaultPlan plan;
        plan.kind = faultKind;
        plan.nth = n;
        plan.lasting = lasting;
        const std::string point = std::string(FaultKindName(faultKind)) + ":" + std::to_string(n) +
                                  (lasting ? ":lasting" : "");
        const std::string name = "point.qb5";
        const RunOutcome run = RunOnce(plan, name);
        ++points;
        if (run.reported) {
          ++reportedPoints;
          // Reported: whatever the file holds, its use ends here; a file that the create
          // refused may not exist at all.
          continue;
        }
        EXPECT_EQ(Soundness(name), "") << point;
        // Compaction without memory for its maps moves nothing and says nothing (a file that
        // is only less compact is not wrong); every other failure that nothing reports must
        // have been made good by a repetition, leaving the clean run's bytes.
        if (faultKind != FaultKind::kAlloc) {
          EXPECT_TRUE(FileBytes(name) == reference)
              << point << ": nothing reported, but the file differs";
        }
      }
    }
  }
  std::printf("%s: %d points (step %u), %d reported\n", kind.c_str(), points, step, reportedPoints);
}

INSTANTIATE_TEST_SUITE_P(Scripts, EngineFaultSweep,
                         ::testing::Values("ordered", "descending", "random", "delete-half",
                                           "tree"));

}  // namespace
