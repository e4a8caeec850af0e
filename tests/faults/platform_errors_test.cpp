// The platform's error codes as the layer maps them to results: each call fails through the
// plan with the system's own code, so that the mapping the layer applies to a real failure
// runs (under Wine for the Windows build, with the Windows codes).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <fstream>

#include "builder/driver/folder_ops.h"
#include "fault_test_support.h"
#include "fslayer/file_ops.h"

namespace {

// Makes one file or folder operation fail with a chosen system code and checks which result the
// layer returns for it. A table per platform pairs the platform call to fail and its code with the
// operation that reaches it and the expected result. For each row, Run prepares a handle if the
// operation needs one, sets the plan, performs the operation and closes what is still open. The
// rows share one folder and one file, so the test also checks after each row that the files are
// unchanged.
enum class Call {
  kOpen,
  kCreate,
  kDelete,
  kRename,
  kRead,
  kWrite,
  kSetLength,
  kFlush,
  kClose,
  kFolder
};

// The kind selects the platform call that the plan fails, and the call selects the layer's
// function to run. They are separate types because the plan knows nothing of the function that
// makes the platform call.
struct ErrorCase {
  const char* label;
  FaultKind kind;
  int error;
  Call call;
  OSErr expected;
  bool taken = false;  // folders only: the refusal was that the name exists
};

#ifdef _WIN32
// Several codes can share one result: access denied and lock violation both give kErrLocked on an
// open, while a sharing violation gives kErrBusy. The device error on an open stands for codes
// without a result of their own and ends as kErrNotFound.
const ErrorCase kCases[] = {
    {"open, path not found", FaultKind::kOpen, ERROR_PATH_NOT_FOUND, Call::kOpen, kErrDirNotFound},
    {"open, access denied", FaultKind::kOpen, ERROR_ACCESS_DENIED, Call::kOpen, kErrLocked},
    {"open, lock violation", FaultKind::kOpen, ERROR_LOCK_VIOLATION, Call::kOpen, kErrLocked},
    {"open, sharing violation", FaultKind::kOpen, ERROR_SHARING_VIOLATION, Call::kOpen, kErrBusy},
    {"open, device error", FaultKind::kOpen, ERROR_IO_DEVICE, Call::kOpen, kErrNotFound},
    {"create, disk full", FaultKind::kCreate, ERROR_DISK_FULL, Call::kCreate, kErrCreateFailed},
    {"delete, access denied", FaultKind::kDelete, ERROR_ACCESS_DENIED, Call::kDelete, kErrBusy},
    {"rename, device error", FaultKind::kRename, ERROR_IO_DEVICE, Call::kRename, kErrOpFailed},
    {"read, CRC", FaultKind::kRead, ERROR_CRC, Call::kRead, kErrEndOfFile},
    {"write, handle disk full", FaultKind::kWrite, ERROR_HANDLE_DISK_FULL, Call::kWrite,
     kErrEndOfFile},
    {"write, disk full", FaultKind::kWrite, ERROR_DISK_FULL, Call::kWrite, kErrEndOfFile},
    {"length, disk full", FaultKind::kSetLength, ERROR_DISK_FULL, Call::kSetLength, kErrBusy},
    {"flush, device error", FaultKind::kFlush, ERROR_IO_DEVICE, Call::kFlush, kErrBusy},
    {"close, device error", FaultKind::kClose, ERROR_IO_DEVICE, Call::kClose, kErrBusy},
    {"folder, path not found", FaultKind::kMakeFolder, ERROR_PATH_NOT_FOUND, Call::kFolder,
     kErrDirNotFound},
    {"folder, access denied", FaultKind::kMakeFolder, ERROR_ACCESS_DENIED, Call::kFolder,
     kErrLocked},
    {"folder, write protect", FaultKind::kMakeFolder, ERROR_WRITE_PROTECT, Call::kFolder,
     kErrLocked},
    {"folder, exists", FaultKind::kMakeFolder, ERROR_ALREADY_EXISTS, Call::kFolder,
     kErrCreateFailed, true},
    {"folder, device error", FaultKind::kMakeFolder, ERROR_IO_DEVICE, Call::kFolder,
     kErrCreateFailed},
    {"folder, disk full", FaultKind::kMakeFolder, ERROR_HANDLE_DISK_FULL, Call::kFolder,
     kErrCreateFailed},
};
#else
// The result depends on the operation as well as on the code: EIO gives kErrNotFound on an open,
// kErrEndOfFile on a read and kErrBusy on a flush. Only EEXIST on a folder sets taken, although
// its result is the same kErrCreateFailed as for a full disk.
const ErrorCase kCases[] = {
    {"open, not a folder", FaultKind::kOpen, ENOTDIR, Call::kOpen, kErrDirNotFound},
    {"open, access denied", FaultKind::kOpen, EACCES, Call::kOpen, kErrLocked},
    {"open, read-only medium", FaultKind::kOpen, EROFS, Call::kOpen, kErrLocked},
    {"open, input/output error", FaultKind::kOpen, EIO, Call::kOpen, kErrNotFound},
    {"create, disk full", FaultKind::kCreate, ENOSPC, Call::kCreate, kErrCreateFailed},
    {"delete, input/output error", FaultKind::kDelete, EIO, Call::kDelete, kErrBusy},
    {"rename, input/output error", FaultKind::kRename, EIO, Call::kRename, kErrOpFailed},
    {"read, input/output error", FaultKind::kRead, EIO, Call::kRead, kErrEndOfFile},
    {"write, disk full", FaultKind::kWrite, ENOSPC, Call::kWrite, kErrEndOfFile},
    {"write, quota", FaultKind::kWrite, EDQUOT, Call::kWrite, kErrEndOfFile},
    {"length, disk full", FaultKind::kSetLength, ENOSPC, Call::kSetLength, kErrBusy},
    {"flush, input/output error", FaultKind::kFlush, EIO, Call::kFlush, kErrBusy},
    {"close, input/output error", FaultKind::kClose, EIO, Call::kClose, kErrBusy},
    {"folder, parent missing", FaultKind::kMakeFolder, ENOENT, Call::kFolder, kErrDirNotFound},
    {"folder, access denied", FaultKind::kMakeFolder, EACCES, Call::kFolder, kErrLocked},
    {"folder, read-only medium", FaultKind::kMakeFolder, EROFS, Call::kFolder, kErrLocked},
    {"folder, exists", FaultKind::kMakeFolder, EEXIST, Call::kFolder, kErrCreateFailed, true},
    {"folder, input/output error", FaultKind::kMakeFolder, EIO, Call::kFolder, kErrCreateFailed},
    {"folder, disk full", FaultKind::kMakeFolder, ENOSPC, Call::kFolder, kErrCreateFailed},
};
#endif

class PlatformErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // The temporary stream is destroyed at the end of the statement, which closes the file, so all
    // 4096 bytes are written before a test opens it.
    std::ofstream(folder_.path() / "Sales.qb5", std::ios::binary) << std::string(4096, 'x');
  }

  // Runs the call with the plan failing its first platform call of the case's kind.
  OSErr Run(const ErrorCase& c, bool* taken) {
    FileSpec spec = SpecIn(folder_.path(), "Sales.qb5");
    OSHandle handle = kInvalidHandle;
    // Read, write, set length, flush and close work on a handle, so the file is opened here,
    // before the plan exists. The other operations start from a name and must not have the file
    // open already.
    if (c.call != Call::kOpen && c.call != Call::kCreate && c.call != Call::kDelete &&
        c.call != Call::kRename && c.call != Call::kFolder) {
      // EXPECT is used because the ASSERT macros return without a value and do not compile in a
      // function that returns a result.
      EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
    }
    OSErr result = kNoErr;
    {
      // A rename that fails goes on to try the new name directly: every rename fails here.
      ScopedFaultPlan plan(c.kind, 1, c.error, c.call == Call::kRename);
      char buffer[16] = {};
      // OSRead takes the count by address, OSWrite by value; both are asked for the 16 bytes of
      // the buffer.
      int32_t count = sizeof buffer;
      // A counted name: 9 is the length of "Stock.qb5".
      const uint8_t newName[] = {9, 'S', 't', 'o', 'c', 'k', '.', 'q', 'b', '5'};
      const std::string newFolder = (folder_.path() / "New Folder").string();
      switch (c.call) {
        case Call::kOpen:
          result = OSOpen(&spec, &handle, kOpenReadWrite);
          break;
        case Call::kCreate:
          // The spec is pointed at a name that does not exist yet, so the create is not aimed at
          // the shared database.
          spec = SpecIn(folder_.path(), "New.qb5");
          result = OSCreate(&spec, kCreateNormal);
          break;
        case Call::kDelete:
          result = OSDelete(&spec);
          break;
        case Call::kRename:
          result = OSRename(&spec, newName);
          break;
        case Call::kRead:
          result = OSRead(handle, buffer, &count, 0);
          break;
        case Call::kWrite:
          result = OSWrite(handle, buffer, count, 0);
          break;
        case Call::kSetLength:
          // Shorter than the 4096 bytes of the file, so a change of length that went through in
          // spite of the failure would show in the size check.
          result = OSSetEOF(handle, 100);
          break;
        case Call::kFlush:
          result = OSFlushFile(handle);
          break;
        case Call::kClose:
          result = OSClose(handle);
          // Without this the cleanup below would close the same handle a second time.
          handle = kInvalidHandle;  // closed all the same
          break;
        case Call::kFolder:
          result = MakeFolder(newFolder.c_str(), taken);
          break;
      }
      // Guards against a row that passes for another reason, such as a call that was refused
      // before the platform was asked. It is not an exact count because the lasting plan of a
      // rename can fire more than once.
      EXPECT_GE(FaultsFired(), 1u) << "the call reached the platform";
    }
    // The plan went out of scope with the block above, so this close is a real one and has to
    // succeed.
    if (handle != kInvalidHandle) {
      EXPECT_EQ(OSClose(handle), kNoErr);
    }
    return result;
  }

  ScratchFolder folder_{"platform-errors"};
};

TEST_F(PlatformErrors, EachSystemCodeGivesItsResult) {
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(c.label);
    // Starts as the opposite of what is expected, so MakeFolder has to write the flag in either
    // case: for "folder, exists" it starts false and must become true, for the other folder rows
    // it starts true and must become false.
    bool taken = !c.taken;
    EXPECT_EQ(Run(c, &taken), c.expected);
    // The other operations are not given the flag, so it would still hold its starting value
    // there.
    if (c.call == Call::kFolder) {
      EXPECT_EQ(taken, c.taken);
    }
    // A failed call changes nothing of the files: the database is where and as it was, and
    // nothing new was made.
    EXPECT_EQ(std::filesystem::file_size(folder_.path() / "Sales.qb5"), 4096u);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "New.qb5"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Stock.qb5"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "New Folder"));
  }
}

}  // namespace
