// The record of the last refused platform call and its text: which file, which operation,
// and the cause the result code alone does not give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fslayer/file_ops.h"
#include "fslayer/system_failure.h"
#include "test_folder.h"

namespace {

std::string Described(const char* fallback) {
  char text[600];
  return OSDescribeLastFailure(fallback, text, sizeof text) ? std::string(text) : "(none)";
}

TEST(SystemFailure, EveryReasonAndOperationHasItsOwnText) {
  // Two causes with one text would make a message that cannot tell them apart.
  for (int a = 1; a <= static_cast<int>(SystemReason::kOther); ++a) {
    const std::string first = SystemReasonText(static_cast<SystemReason>(a));
    EXPECT_FALSE(first.empty()) << a;
    for (int b = a + 1; b <= static_cast<int>(SystemReason::kOther); ++b) {
      EXPECT_NE(first, SystemReasonText(static_cast<SystemReason>(b))) << a << " " << b;
    }
  }
  for (int a = 1; a <= static_cast<int>(FailedOperation::kClose); ++a) {
    const std::string first = FailedOperationText(static_cast<FailedOperation>(a));
    for (int b = a + 1; b <= static_cast<int>(FailedOperation::kClose); ++b) {
      EXPECT_NE(first, FailedOperationText(static_cast<FailedOperation>(b))) << a << " " << b;
    }
  }
  EXPECT_STREQ(SystemReasonText(SystemReason::kNone), "");
}

TEST(SystemFailure, AMissingFileIsRecordedWithItsPathAndTheOpenItFailed) {
  TestFolder folder;
  OSClearLastFailure();
  EXPECT_EQ(Described("fallback"), "(none)");
  FileSpec spec = folder.Spec("Missing.qb5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrNotFound);
  EXPECT_EQ(OSLastFailure().operation, FailedOperation::kOpenForReading);
  EXPECT_EQ(std::string(OSLastFailure().path), folder.Join("Missing.qb5"));
  EXPECT_EQ(Described("fallback"),
            folder.Join("Missing.qb5") + " cannot be opened for reading: no such file or folder");
  OSClearLastFailure();
  EXPECT_EQ(Described("fallback"), "(none)");
}

TEST(SystemFailure, AFailureOnAnOpenFileNamesTheFileItWasOpenedAs) {
  TestFolder folder;
  folder.WriteFile("Data.qb5", "abcd");
  FileSpec spec = folder.Spec("Data.qb5");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kNoErr);
  // A write through a handle opened for reading is refused by the platform.
  OSClearLastFailure();
  EXPECT_EQ(OSWrite(handle, "Z", 1, 0), kErrEndOfFile);
  EXPECT_EQ(OSLastFailure().operation, FailedOperation::kWrite);
  EXPECT_NE(OSLastFailure().systemError, 0);
  EXPECT_EQ(std::string(OSLastFailure().path), folder.Join("Data.qb5"));
  // A short read at the end of the file is no refusal: nothing is recorded for it.
  OSClearLastFailure();
  char buffer[16];
  int32_t count = 16;
  EXPECT_EQ(OSRead(handle, buffer, &count, 0), kErrEndOfFile);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(OSLastFailure().operation, FailedOperation::kNone);
  EXPECT_EQ(OSClose(handle), kNoErr);
  // Once closed the handle names nothing: a later handle of the same number is another file.
  OSNoteHandleFailure(FailedOperation::kRead, handle);
  EXPECT_EQ(std::string(OSLastFailure().path), "");
  EXPECT_EQ(Described(nullptr), "(none)");
  EXPECT_EQ(Described("the copy of Data.qb5").rfind("the copy of Data.qb5 cannot be read", 0), 0u);
  OSClearLastFailure();
}

}  // namespace
