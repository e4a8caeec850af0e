// The build error message for each kind of failure: the phase and the code as before, then
// the file, what could not be done with it and the platform's cause, from the file layer's
// record of the refused call (staged here as the platform leaves it: the platform's error
// number, then the layer's note) or from the step's subject. Full disks and input/output
// errors cannot be made on demand; the calls that meet them for real are the file layer's,
// whose record is tested there.
#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <string>

#include "build_steps_env.h"
#include "builder/driver/build_driver.h"
#include "builder/driver/build_error.h"
#include "builder/driver/build_subject.h"
#include "fslayer/system_failure.h"
#include "services/user_message.h"

namespace {

enum class Staged { kNone, kIoError, kDiskFull, kAccessDenied, kInUse, kNoError };

void StagePlatformError(Staged error) {
#ifdef _WIN32
  const DWORD codes[] = {
      0, ERROR_IO_DEVICE, ERROR_HANDLE_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, 0};
  SetLastError(codes[static_cast<int>(error)]);
#else
  const int codes[] = {0, EIO, ENOSPC, EACCES, EWOULDBLOCK, 0};
  errno = codes[static_cast<int>(error)];
#endif
}

struct MessageCase {
  const char* label;
  int16_t phase;
  OSErr code;
  const char* subject;  // the step's own name for its file; null: none
  Staged staged;        // kNone: no refused call recorded
  FailedOperation operation;
  const char* path;  // the refused call's file ("" when the layer did not know it)
  const char* expected;
};

class BuildErrorText : public BuildStepTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  void TearDown() override {
    SetBuildSubject(nullptr);
    BuildStepTest::TearDown();
  }
};

TEST_P(BuildErrorText, NamesTheFileAndTheCause) {
  const MessageCase& c = GetParam();
  Build().phase = c.phase;
  SetBuildSubject(c.subject);
  if (c.staged != Staged::kNone) {
    StagePlatformError(c.staged);
    OSNoteFailure(c.operation, c.path);
  }
  char text[1024];
  FormatBuildError(c.code, text, sizeof text);
  EXPECT_EQ(std::string(text), c.expected);
}

#define FOLDER "Out" SEP "Sales Solution Folder"
#ifdef _WIN32
#define SEP "\\"
#else
#define SEP "/"
#endif

const MessageCase kMessageCases[] = {
    {"AFullDiskNamesTheCopyAndSaysTheDiskIsFull", 2, kErrEndOfFile, "Data" SEP "Sales.qb5",
     Staged::kDiskFull, FailedOperation::kWrite, FOLDER SEP "x00000002",
     "The solution could not be created. (Phase 2, error -39) " FOLDER SEP
     "x00000002 cannot be written: the disk is full."},
    {"AnInputOutputErrorIsNotTheEndOfAFile", 2, kErrEndOfFile, "Data" SEP "Sales.qb5",
     Staged::kIoError, FailedOperation::kRead, "",
     "The solution could not be created. (Phase 2, error -39) Data" SEP
     "Sales.qb5 cannot be read: an input/output error."},
    {"EveryReadFailingIsNoDamagedDatabase", 3, kErrDamaged, "the copy of Stock.qb5",
     Staged::kIoError, FailedOperation::kRead, FOLDER SEP "x00000001",
     "The solution could not be created. (Phase 3, error 10001) " FOLDER SEP
     "x00000001 cannot be read: an input/output error."},
    {"EveryReadFailingIsNoFileThatIsNotADatabase", 0, kErrNotDatabase, "Data" SEP "Stock.qb5",
     Staged::kIoError, FailedOperation::kRead, "",
     "The solution could not be created. (Phase 0, error 10021) Data" SEP
     "Stock.qb5 cannot be read: an input/output error."},
    {"AnUnreadableFileCannotBeReadRatherThanLocked", 0, kErrLocked, "Data" SEP "Stock.qb5",
     Staged::kAccessDenied, FailedOperation::kOpenForReading, "Data" SEP "Stock.qb5",
     "The solution could not be created. (Phase 0, error -45) Data" SEP
     "Stock.qb5 cannot be opened for reading: access is denied."},
    {"ALockedFileIsNamed", 0, kErrBusy, "Data" SEP "Stock.qb5", Staged::kInUse,
     FailedOperation::kOpenForReading, "Data" SEP "Stock.qb5",
     "The solution could not be created. (Phase 0, error -54) Data" SEP
     "Stock.qb5 cannot be opened for reading: another program is using the file."},
    {"AReadOnlyLocationNamesTheFolder", 0, kErrLocked, nullptr, Staged::kAccessDenied,
     FailedOperation::kCreateFolder, FOLDER,
     "The solution could not be created. (Phase 0, error -45) " FOLDER
     " cannot be created as a folder: access is denied."},
    {"ADamagedCopyIsNamed", 3, kErrDamaged, "the copy of Stock.qb5", Staged::kNone,
     FailedOperation::kNone, "",
     "The solution could not be created. (Phase 3, error 10001) the copy of Stock.qb5: a "
     "database file is damaged."},
    {"ARefusalWithoutACauseKeepsTheCodesMeaning", 2, kErrCreateFailed, nullptr, Staged::kNoError,
     FailedOperation::kCreate, FOLDER SEP "x00000000",
     "The solution could not be created. (Phase 2, error 10000) " FOLDER SEP
     "x00000000 cannot be created: a file could not be created."},
    {"WithoutAFileTheMeaningStaysInTheParenthesis", 2, kErrEndOfFile, nullptr, Staged::kNone,
     FailedOperation::kNone, "",
     "The solution could not be created. (Phase 2, error -39: a file ended before all its data "
     "could be read or written)"},
    {"ACauseWithoutAFileIsSaidInTheParenthesis", 4, kErrEndOfFile, nullptr, Staged::kDiskFull,
     FailedOperation::kWrite, "",
     "The solution could not be created. (Phase 4, error -39: the disk is full)"},
    {"APathTooLongKeepsItsOwnText", 0, kErrBadName, nullptr, Staged::kNone, FailedOperation::kNone,
     "",
     "The pathname of a solution file is too long. (Phase 0, error -37: a file name or path is "
     "too long)"},
    {"AnUnknownCodeWithAFile", 3, 12345, "the copy of Stock.qb5", Staged::kNone,
     FailedOperation::kNone, "",
     "The solution could not be created. (Phase 3, error 12345) the copy of Stock.qb5."},
};

INSTANTIATE_TEST_SUITE_P(Failures, BuildErrorText, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& p) {
                           return std::string(p.param.label);
                         });

// A step that begins forgets what an earlier one met: the message never blames an older
// failure the build went past.
TEST_F(BuildErrorText, ANewStepForgetsTheLastStepsRefusal) {
  Build().phase = 3;
  StagePlatformError(Staged::kIoError);
  OSNoteFailure(FailedOperation::kDelete, "Out" SEP "x00000001");
  SetBuildSubject("the copy of Stock.qb5");
  char text[1024];
  FormatBuildError(kErrDamaged, text, sizeof text);
  EXPECT_EQ(std::string(text),
            "The solution could not be created. (Phase 3, error 10001) the copy of Stock.qb5: a "
            "database file is damaged.");
}

// The message goes into the log too, so that the log of a failed build names the file.
TEST_F(BuildErrorText, TheLogKeepsTheMessage) {
  Build().phase = 3;
  SetBuildSubject("the copy of Stock.qb5");
  SetUserMessageSink([](void*, const UserMessage&) {}, nullptr);
  ShowBuildError(nullptr, kErrDamaged);
  SetUserMessageSink(nullptr, nullptr);
  EXPECT_EQ(ErrorLog().entryCount, 1);
  const std::string log = ReadWholeFile(ErrorLog().path);
  EXPECT_NE(log.find("\tERR 0020 The solution could not be created. (Phase 3, error 10001) the "
                     "copy of Stock.qb5: a database file is damaged.\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
