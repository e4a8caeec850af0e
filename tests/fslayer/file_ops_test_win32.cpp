// Windows behaviour over the real Win32 calls: names without regard to case, sharing
// violations between processes' handles, drive types and drive roots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "fslayer/counted_string.h"
#include "fslayer/drive_kind.h"
#include "fslayer/file_ops.h"
#include "fslayer/paths.h"
#include "test_folder.h"

namespace {

// The name is a counted string: byte 0 holds the length and the text starts at byte 1. "Sales.qb5"
// is stored as 9 followed by nine characters, so the length comes from that byte and not from a
// terminator.
std::string NameOf(const FileSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

std::string Upper(std::string text) {
  // The lambda takes an unsigned char because toupper is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

TEST(Win32Files, AnOpenInAnotherCaseFindsTheFileAndTakesItsStoredName) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  FileSpec spec = folder.Spec("SALES.QB5");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
  EXPECT_EQ(OSClose(handle), kNoErr);
  EXPECT_EQ(NameOf(spec), "Sales.qb5");
}

TEST(Win32Files, AFileOpenedWithoutSharingIsBusy) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  // Share mode 0 makes a second open fail with a sharing violation while this handle lives, even
  // within the same process.
  HANDLE other = CreateFileA(folder.Join("Sales.qb5").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  FileSpec spec = folder.Spec("SALES.QB5");
  // A recognisable start value shows that a failed open overwrites the handle with kInvalidHandle
  // and does not just leave it alone.
  OSHandle handle = 4242;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kErrBusy);
  EXPECT_EQ(handle, kInvalidHandle);
  EXPECT_EQ(NameOf(spec), "Sales.qb5");  // the busy file is named as stored
  // Opening in the shared manner does not help here, since the handle already held grants no
  // sharing.
  EXPECT_EQ(OSSpecialOpen(&spec, &handle), kErrBusy);
  CloseHandle(other);
}

TEST(Win32Files, ARenameThatChangesOnlyTheCaseFails) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "sales");
  FileSpec spec = folder.Spec("Sales.qb5");
  Str255 upper;
  OSSetStr(upper, "SALES.QB5");
  // The new name differs from the old one in case alone, so on Windows it already finds the very
  // file being renamed. The checks below make sure that the refused rename left the name and the
  // contents as they were.
  EXPECT_EQ(OSRename(&spec, upper), kErrOpFailed);
  FileSpec found;
  ASSERT_TRUE(OSFindFileSpec(folder.Join("Sales.qb5").c_str(), &found));
  EXPECT_EQ(NameOf(found), "Sales.qb5");
  EXPECT_EQ(folder.ReadFile("Sales.qb5"), "sales");
  EXPECT_FALSE(folder.Exists("-_X-_Q3-"));
}

TEST(Win32Files, SameFileSeesThroughTheCaseOfFolders) {
  TestFolder folder;
  const std::string data = folder.MakeFolder("Data");
  const FileSpec a = TestFolder::SpecIn(data, "Sales.qb5");
  // The whole path is changed, drive letter and parent folders included, while the file name keeps
  // its case.
  const FileSpec b = TestFolder::SpecIn(Upper(data), "Sales.qb5");
  std::string lower = data;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const FileSpec c = TestFolder::SpecIn(lower, "Sales.qb5");
  EXPECT_TRUE(OSSameFile(&a, &b));
  EXPECT_TRUE(OSSameFile(&b, &c));
}

TEST(Win32Files, DriveKindsComeFromTheDriveLetter) {
  EXPECT_EQ(OSDriveKind("C:\\file.qb5"), DriveKind::kFixed);
  // A network path has no drive letter to ask about, so it falls under kOther. The other lines
  // expect a machine with a fixed drive C and no drive Q.
  EXPECT_EQ(OSDriveKind("\\\\server\\share\\file.qb5"), DriveKind::kOther);
  EXPECT_TRUE(OSIsDirectory("C:\\"));
  EXPECT_FALSE(OSIsDirectory("Q:\\"));
}

TEST(Win32Files, SharedOpensLetOthersWrite) {
  TestFolder folder;
  folder.WriteFile("Log.txt", "x");
  FileSpec spec = folder.Spec("Log.txt");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSSpecialOpen(&spec, &handle), kNoErr);
  // The open needs agreement both ways: the first handle must have been opened with write sharing,
  // and this one must in turn allow the access the first handle holds.
  HANDLE writer =
      CreateFileA(folder.Join("Log.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
  }
  EXPECT_EQ(OSClose(handle), kNoErr);
}

TEST(Win32Shortcuts, AShortcutWhoseTargetIsGoneOpensNothing) {
  TestFolder folder;
  folder.WriteFile("Moved.qb5", "x");
  ASSERT_TRUE(MakeShortcut(folder.Join("Sales.lnk"), folder.Join("Moved.qb5")));
  ASSERT_TRUE(DeleteFileA(folder.Join("Moved.qb5").c_str()));
  // Sales.qb5 itself was never written, so the open has to go through Sales.lnk, whose target has
  // just been deleted.
  FileSpec spec = folder.Spec("Sales.qb5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrNotFound);
  EXPECT_EQ(handle, kInvalidHandle);
}
