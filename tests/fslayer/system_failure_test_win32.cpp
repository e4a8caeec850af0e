// The Windows error codes behind the causes (the table a message relies on, the same in
// every language of the system), and a sharing violation met for real.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fslayer/file_ops.h"
#include "fslayer/system_failure.h"
#include "test_folder.h"

namespace {

// Checks failure reporting at two levels. The first test runs raw Windows codes through
// ReasonForSystemError and SystemReasonText and compares the exact wording. The second makes
// OSOpen fail for real and reads the whole sentence, path and action included, from
// OSDescribeLastFailure. That record outlasts the call that failed, so the second test clears it
// before the open and again at its end.
TEST(SystemFailureWindows, ErrorCodesGiveTheirCauses) {
  struct Case {
    DWORD error;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_SUCCESS, ""},
      {ERROR_CRC, "an input/output error"},
      {ERROR_IO_DEVICE, "an input/output error"},
      {ERROR_READ_FAULT, "an input/output error"},
      {ERROR_WRITE_FAULT, "an input/output error"},
      {ERROR_DISK_FULL, "the disk is full"},
      {ERROR_HANDLE_DISK_FULL, "the disk is full"},
      {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, "the disk quota is used up"},
      {ERROR_FILE_TOO_LARGE, "the file would be larger than allowed"},
      {ERROR_ACCESS_DENIED, "access is denied"},
      {ERROR_WRITE_PROTECT, "the medium is read-only"},
      {ERROR_SHARING_VIOLATION, "another program is using the file"},
      {ERROR_LOCK_VIOLATION, "another program is using the file"},
      {ERROR_FILE_NOT_FOUND, "no such file or folder"},
      {ERROR_PATH_NOT_FOUND, "no such file or folder"},
      {ERROR_DIRECTORY, "a part of the path is a file, not a folder"},
      {ERROR_CANT_RESOLVE_FILENAME, "its symbolic links form a loop"},
      {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
      {ERROR_ALREADY_EXISTS, "something of that name exists already"},
      {ERROR_TOO_MANY_OPEN_FILES, "too many files are open"},
      {ERROR_NOT_ENOUGH_MEMORY, "the system has no memory for it"},
      {ERROR_NOT_READY, "the drive has no medium or the device is gone"},
      {ERROR_INVALID_FUNCTION, "the system refused it"},
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a mismatch, and the streamed code tells which row failed,
    // since several rows share one text: codes 2 and 3 both give "no such file or folder".
    EXPECT_STREQ(SystemReasonText(ReasonForSystemError(static_cast<int32_t>(c.error))), c.text)
        << c.error;
  }
}

TEST(SystemFailureWindows, AFileAnotherProgramHoldsIsNamedAsInUse) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "abcd");
  // Share mode 0 refuses every further open while this handle lives, even from the same process,
  // so OSOpen below fails although it only wants to read.
  HANDLE held = CreateFileA(folder.Join("Sales.qb5").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileSpec spec = folder.Spec("Sales.qb5");
  OSHandle handle = kInvalidHandle;
  OSClearLastFailure();
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrBusy);
  char text[600];
  // ASSERT, because text is uninitialised and must not be compared if nothing was described.
  ASSERT_TRUE(OSDescribeLastFailure(nullptr, text, sizeof text));
  EXPECT_EQ(std::string(text),
            folder.Join("Sales.qb5") +
                " cannot be opened for reading: another program is using the file");
  // Must come before the folder's destructor: a file held without delete sharing cannot be
  // removed.
  CloseHandle(held);
  OSClearLastFailure();
}

}  // namespace
