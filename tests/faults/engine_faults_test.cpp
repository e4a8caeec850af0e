// Failures of the platform under the engine's write-back and under a rename: a flush or a
// close that fails marks a written database damaged (with where the engine found it), and a
// rename leaves nothing of its own in the folder without saying so.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine_test_env.h"
#include "fault_test_support.h"
#include "fslayer/file_ops.h"

namespace {

class EngineFaults : public EngineTest {
 protected:
  // A database with a change waiting in the cache.
  EngineId Changed(const std::string& name) {
    const EngineId id = Create(name);
    const auto path = Path({{0x40}, {0x01}});
    const uint8_t value[] = {5, 'v', 'a', 'l', 'u', 'e'};
    LocalPut(id, path.data(), value, nullptr);
    return id;
  }
};

TEST_F(EngineFaults, AFlushOrCloseThatFailsAtTheCloseMarksTheFileDamaged) {
  for (FaultKind kind : {FaultKind::kFlush, FaultKind::kClose}) {
    SCOPED_TRACE(FaultKindName(kind));
    RecordedFailures().clear();
    const EngineId id = Changed(std::string(FaultKindName(kind)) + ".qb5");
    OpenFileRecord* file = LocalGetFilePtr(id);
    ASSERT_NE(file, nullptr);
    {
      ScopedFaultPlan plan(kind, 1);
      LocalClose(id);
      EXPECT_EQ(FaultsFired(), 1u);
    }
    EXPECT_EQ(file->damaged, 1);
    EXPECT_EQ(file->handle, kInvalidHandle);
    EXPECT_TRUE(FailureWasTold(kHookWriteFailed));
    EXPECT_TRUE(FailureWasTold(kErrDamaged));
    ASSERT_NE(file->damagedAt, nullptr);
    EXPECT_STREQ(file->damagedAt, "cache_flush.cpp") << "the name without its folders";
    EXPECT_GT(file->damagedLine, 0u);
    LocalFreeId(id);
  }
}

TEST_F(EngineFaults, AFailedCloseOfAFileOpenedForReadingLosesNothing) {
  LocalFreeId(Changed("read.qb5"));
  EngineId id = Open("read.qb5", kOpenReadOnly);
  OpenFileRecord* file = LocalGetFilePtr(id);
  ASSERT_NE(file, nullptr);
  RecordedFailures().clear();
  {
    ScopedFaultPlan plan(FaultKind::kClose, 1);
    LocalClose(id);
  }
  EXPECT_EQ(file->damaged, 0);
  EXPECT_TRUE(RecordedFailures().empty());
  LocalFreeId(id);
}

// The flush keeps the dirty flag when the platform refuses it, so that a later flush tries
// again; the damaged mark stays.
TEST_F(EngineFaults, AFailedFlushKeepsTheFileDirty) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "LocalFlushBuffers" : "LocalFlushFile");
    const EngineId id = Changed(all ? "all.qb5" : "one.qb5");
    OpenFileRecord* file = LocalGetFilePtr(id);
    ASSERT_NE(file->flags & kFileDirty, 0);
    {
      ScopedFaultPlan plan(FaultKind::kFlush, 1);
      all ? LocalFlushBuffers() : LocalFlushFile(id);
      EXPECT_EQ(FaultsFired(), 1u);
    }
    EXPECT_NE(file->flags & kFileDirty, 0);
    EXPECT_EQ(file->damaged, 1);
    all ? LocalFlushBuffers() : LocalFlushFile(id);
    EXPECT_EQ(file->flags & kFileDirty, 0) << "a flush that succeeds clears it";
    LocalFreeId(id);
  }
}

TEST_F(EngineFaults, DisposingOfTheEngineTellsAFailedCloseOfAWrittenFile) {
  const EngineId id = Changed("dispose.qb5");
  OpenFileRecord* file = LocalGetFilePtr(id);
  RecordedFailures().clear();
  {
    ScopedFaultPlan plan(FaultKind::kClose, 1);
    DisposeVORM();
  }
  EXPECT_EQ(file->damaged, 1);
  EXPECT_TRUE(FailureWasTold(kErrDamaged));
  ASSERT_TRUE(InitVORM(200));  // for the fixture's own stop
}

class RenameFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    WriteWholeFile((folder_.path() / "x00000001").string(), "copy");
  }
  bool Has(const char* name) const { return std::filesystem::exists(folder_.path() / name); }
  OSErr Rename() {
    const FileSpec spec = SpecIn(folder_.path(), "x00000001");
    const uint8_t newName[] = {5, 'S', 'a', 'l', 'e', 's'};
    return OSRename(&spec, newName);
  }
  ScratchFolder folder_{"rename-faults"};
};

// The rename's placeholder under the old name that cannot be deleted is said, not left as an
// empty file beside the renamed one.
TEST_F(RenameFaults, APlaceholderThatCannotBeDeletedFailsTheRename) {
  ScopedFaultPlan plan(FaultKind::kDelete, 1);
  EXPECT_EQ(Rename(), kErrBusy);
  EXPECT_TRUE(Has("Sales"));
}

#ifndef _WIN32
// Natively a create opens the file and then truncates it (Windows makes it empty in one call).
// A placeholder whose making fails at its truncation is not left behind half made.
TEST_F(RenameFaults, APlaceholderThatCannotBeMadeLeavesNoFile) {
  {
    ScopedFaultPlan plan(FaultKind::kSetLength, 1);
    EXPECT_EQ(Rename(), kNoErr);
  }
  EXPECT_TRUE(Has("Sales"));
  EXPECT_FALSE(Has("x00000001"));
  const FileSpec spec = SpecIn(folder_.path(), "New");
  {
    ScopedFaultPlan plan(FaultKind::kSetLength, 1);
    EXPECT_EQ(OSCreate(&spec, kCreateNormal), kErrCreateFailed);
  }
  EXPECT_FALSE(Has("New"));
}
#endif

TEST_F(RenameFaults, AFailedRenameIsPutBackOrSaidWhenItCannotBe) {
  {
    ScopedFaultPlan plan(FaultKind::kRename, 2);  // the move to the new name
    EXPECT_EQ(Rename(), kErrOpFailed);
  }
  EXPECT_TRUE(Has("x00000001"));
  EXPECT_FALSE(Has("Sales"));
  {
    ScopedFaultPlan plan(FaultKind::kRename, 2, 0, true);  // and the move back
    EXPECT_EQ(Rename(), kErrBusy);
  }
  EXPECT_TRUE(Has("-_X-_Q3-"));
  EXPECT_FALSE(Has("x00000001"));
}

}  // namespace
