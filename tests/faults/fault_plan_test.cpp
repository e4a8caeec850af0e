// The plan itself: its text, which call it fails, and its counts.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include "fault_test_support.h"
#include "fslayer/memory_blocks.h"

namespace {

// Checks the fault plan from its text form to its effect on calls. Parsing is tried with accepted
// and refused texts, and the kind names are turned into text and back. The last test then sets
// plans around a fixed run of five allocations and compares which of them fail with the counters,
// which start afresh with each plan and must be read before the plan is cleared.
TEST(FaultPlanText, ReadsEveryPartAndRefusesAnythingElse) {
#ifdef _WIN32
  const int full = ERROR_HANDLE_DISK_FULL;
  const char* fullName = "write:3:HANDLE_DISK_FULL";
#else
  const int full = ENOSPC;
  const char* fullName = "write:3:ENOSPC";
#endif
  struct Case {
    const char* text;
    bool read;
    FaultKind kind;
    uint32_t nth;
    int error;
    bool lasting;
  };
  // A part left out of the text means error 0 and not lasting, and N may be 0. The error may be a
  // number or a name of the running platform, which is why the full disk is chosen per system
  // above.
  const Case cases[] = {
      {"open:1", true, FaultKind::kOpen, 1, 0, false},
      {fullName, true, FaultKind::kWrite, 3, full, false},
      {"flush:12:5:lasting", true, FaultKind::kFlush, 12, 5, true},
      {"folder:2:lasting", true, FaultKind::kMakeFolder, 2, 0, true},
      {"alloc:0", true, FaultKind::kAlloc, 0, 0, false},
      {"length:7", true, FaultKind::kSetLength, 7, 0, false},
      {"", false, {}, 0, 0, false},
      {"write", false, {}, 0, 0, false},
      {"seek:1", false, {}, 0, 0, false},
      {"write:-1", false, {}, 0, 0, false},
      {"write:x", false, {}, 0, 0, false},
      {"write:1:EWHAT", false, {}, 0, 0, false},
      {"write:1:0", false, {}, 0, 0, false},
      {"write:1:5:forever", false, {}, 0, 0, false},
      {"write:1:5:lasting:more", false, {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan;
    ASSERT_EQ(ParseFaultPlan(c.text, &plan), c.read);
    // After a refusal the contents of the plan are not looked at, so the remaining fields of a
    // refused case are only fillers.
    if (c.read) {
      EXPECT_EQ(plan.kind, c.kind);
      EXPECT_EQ(plan.nth, c.nth);
      EXPECT_EQ(plan.error, c.error);
      EXPECT_EQ(plan.lasting, c.lasting);
    }
  }
}

TEST(FaultPlanText, EveryKindHasANameThatReadsBack) {
  // Going through the kinds by index means that a newly added kind without a readable name fails
  // here.
  for (int i = 0; i < kFaultKindCount; ++i) {
    const auto kind = static_cast<FaultKind>(i);
    FaultKind back{};
    ASSERT_TRUE(FaultKindFromName(FaultKindName(kind), &back)) << FaultKindName(kind);
    EXPECT_EQ(back, kind);
  }
}

// Which allocations of five succeed under a plan, as a string of 1 (got memory) and 0.
std::string FiveAllocations() {
  std::string outcome;
  for (int i = 0; i < 5; ++i) {
    MemHandle block = MemAlloc(16);
    outcome += block != nullptr ? '1' : '0';
    // Runs for the failed allocations as well, where block is null.
    MemFree(block);
  }
  return outcome;
}

TEST(FaultPlanCalls, FailsTheNthCallOnlyOrEveryOneFromItWhenLasting) {
  {
    ScopedFaultPlan plan(FaultKind::kAlloc, 3);
    EXPECT_EQ(FiveAllocations(), "11011");
    // The failed third call is counted too: five calls, one of them fired.
    EXPECT_EQ(FaultCalls(FaultKind::kAlloc), 5u);
    EXPECT_EQ(FaultsFired(), 1u);
  }
  {
    ScopedFaultPlan plan(FaultKind::kAlloc, 2, 0, true);
    EXPECT_EQ(FiveAllocations(), "10000");
    // Calls 2, 3, 4 and 5 fail, which makes four.
    EXPECT_EQ(FaultsFired(), 4u);
  }
  {
    ScopedFaultPlan plan(FaultKind::kAlloc, 0);
    EXPECT_EQ(FiveAllocations(), "11111") << "a plan with N 0 only counts";
    EXPECT_EQ(FaultCalls(FaultKind::kAlloc), 5u);
    EXPECT_EQ(FaultCalls(FaultKind::kWrite), 0u);
  }
  {
    ScopedFaultPlan plan(FaultKind::kWrite, 1);
    EXPECT_EQ(FiveAllocations(), "11111") << "a plan for another kind fails nothing here";
  }
  EXPECT_EQ(FiveAllocations(), "11111");
  EXPECT_EQ(FaultCalls(FaultKind::kAlloc), 0u) << "without a plan nothing is counted";
}

}  // namespace
