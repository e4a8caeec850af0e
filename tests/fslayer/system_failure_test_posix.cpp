// The native numbers behind the causes, and causes the layer meets for real: an
// input/output error on every read (/proc/self/mem reads fail at the unmapped address 0),
// a loop of symbolic links. A full disk cannot be made without mounting a file system, so
// ENOSPC is told to the record as the platform would leave it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fslayer/file_ops.h"
#include "fslayer/system_failure.h"
#include "test_folder.h"

namespace {

std::string Described(const char* fallback) {
  char text[600];
  return OSDescribeLastFailure(fallback, text, sizeof text) ? std::string(text) : "(none)";
}

TEST(SystemFailureNative, ErrnoValuesGiveTheirCauses) {
  struct Case {
    int error;
    const char* text;
  };
  const Case cases[] = {
      {0, ""},
      {EIO, "an input/output error"},
      {ENOSPC, "the disk is full"},
      {EDQUOT, "the disk quota is used up"},
      {EFBIG, "the file would be larger than allowed"},
      {EACCES, "access is denied"},
      {EPERM, "the operation is not permitted"},
      {EROFS, "the medium is read-only"},
      {EWOULDBLOCK, "another program is using the file"},
      {ETXTBSY, "another program is using the file"},
      {ENOENT, "no such file or folder"},
      {ENOTDIR, "a part of the path is a file, not a folder"},
      {EISDIR, "it is a folder"},
      {ELOOP, "its symbolic links form a loop"},
      {ENAMETOOLONG, "the name is too long"},
      {EEXIST, "something of that name exists already"},
      {EMFILE, "too many files are open"},
      {ENOMEM, "the system has no memory for it"},
      {ENXIO, "the drive has no medium or the device is gone"},
      {EPROTO, "the system refused it"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(SystemReasonText(ReasonForSystemError(c.error)), c.text) << c.error;
  }
}

TEST(SystemFailureNative, EveryReadFailingIsAnInputOutputErrorOfThatFile) {
  FileSpec spec = TestFolder::SpecIn("/proc/self/", "mem");
  OSHandle handle = kInvalidHandle;
  if (OSOpen(&spec, &handle, kOpenShared) != kNoErr) {
    GTEST_SKIP() << "/proc/self/mem does not open here";
  }
  OSClearLastFailure();
  char buffer[64];
  int32_t count = sizeof buffer;
  EXPECT_EQ(OSRead(handle, buffer, &count, 0), kErrEndOfFile);
  EXPECT_EQ(Described(nullptr), "/proc/self/mem cannot be read: an input/output error");
  EXPECT_EQ(OSClose(handle), kNoErr);
}

TEST(SystemFailureNative, ALoopOfLinksIsNoMissingFile) {
  TestFolder folder;
  ASSERT_EQ(symlink("Two.qb5", folder.Join("One.qb5").c_str()), 0);
  ASSERT_EQ(symlink("One.qb5", folder.Join("Two.qb5").c_str()), 0);
  FileSpec spec = folder.Spec("One.qb5");
  OSHandle handle = kInvalidHandle;
  OSClearLastFailure();
  EXPECT_NE(OSOpen(&spec, &handle, kOpenReadOnly), kNoErr);
  EXPECT_EQ(
      Described(nullptr),
      folder.Join("One.qb5") + " cannot be opened for reading: its symbolic links form a loop");
}

TEST(SystemFailureNative, AFullDiskOnAWriteNamesTheFileAndSaysSo) {
  TestFolder folder;
  folder.WriteFile("x00000002", "");
  FileSpec spec = folder.Spec("x00000002");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
  errno = ENOSPC;  // as write(2) leaves it on a full disk
  OSNoteHandleFailure(FailedOperation::kWrite, handle);
  EXPECT_EQ(Described(nullptr), folder.Join("x00000002") + " cannot be written: the disk is full");
  EXPECT_EQ(OSClose(handle), kNoErr);
  OSClearLastFailure();
}

}  // namespace
