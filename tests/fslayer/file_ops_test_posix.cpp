// The native build's stand-ins: exact names, read-write mode 0, advisory locks for sharing,
// symbolic links for shortcuts, and only regular files opening.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "fslayer/paths.h"
#include "test_folder.h"

namespace {

// Takes as many characters as the length byte says, since the counted name has no terminator to
// rely on.
std::string NameOf(const FileSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

}  // namespace

TEST(NativeFiles, ModeZeroWritesAndTheOtherModesOnlyRead) {
  TestFolder folder;
  folder.WriteFile("Data.qb5", "abcd");
  struct Case {
    uint8_t mode;
    OSErr write;
  };
  for (const Case& c : {Case{kOpenReadWrite, kNoErr}, Case{kOpenReadOnly, kErrEndOfFile},
                        Case{kOpenShared, kErrEndOfFile}}) {
    FileSpec spec = folder.Spec("Data.qb5");
    OSHandle handle = kInvalidHandle;
    ASSERT_EQ(OSOpen(&spec, &handle, c.mode), kNoErr);
    // A write through a handle opened without write access reports kErrEndOfFile, the code a bad
    // position gives as well.
    EXPECT_EQ(OSWrite(handle, "Z", 1, 0), c.write) << int{c.mode};
    EXPECT_EQ(OSClose(handle), kNoErr);
  }
  EXPECT_EQ(folder.ReadFile("Data.qb5"), "Zbcd");
}

TEST(NativeFiles, NamesAreExact) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  // This test needs a file system that tells capitals from small letters; on one that does not,
  // this name would find the stored file.
  FileSpec spec = folder.Spec("SALES.QB5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrNotFound);
  EXPECT_EQ(NameOf(spec), "SALES.QB5");

  // A change of case is a rename to another name here, and one folder may hold both.
  FileSpec stored = folder.Spec("Sales.qb5");
  Str255 upper;
  OSSetStr(upper, "SALES.qb5");
  EXPECT_EQ(OSRename(&stored, upper), kNoErr);
  EXPECT_TRUE(folder.Exists("SALES.qb5"));
  EXPECT_FALSE(folder.Exists("Sales.qb5"));

  const std::string data = folder.MakeFolder("Data");
  folder.MakeFolder("DATA");
  // Neither folder contains a file x. The specs differ only in the case of the folder name, and
  // that is enough to make them different files.
  const FileSpec a = TestFolder::SpecIn(data, "x");
  const FileSpec b = TestFolder::SpecIn(folder.Join("DATA/"), "x");
  EXPECT_FALSE(OSSameFile(&a, &b));
}

TEST(NativeFiles, ALockHeldElsewhereMakesTheFileBusy) {
  TestFolder folder;
  folder.WriteFile("Held.qb5", "x");
  // Another holder of an exclusive lock, as a mode-0 open in another process takes it.
  const int other = open(folder.Join("Held.qb5").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file description, so a second open within the same process
  // collides with it just as one from another process would.
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  FileSpec spec = folder.Spec("Held.qb5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrBusy);
  // Unlike OSOpen, this call succeeds while the exclusive lock is still held.
  EXPECT_EQ(OSSpecialOpen(&spec, &handle), kNoErr);
  EXPECT_EQ(OSClose(handle), kNoErr);
  // Closing the only descriptor releases the lock, after which even a read-write open goes
  // through.
  close(other);
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
  EXPECT_EQ(OSClose(handle), kNoErr);
}

TEST(NativeFiles, OnlyRegularFilesOpenAndAPipeNeverBlocks) {
  TestFolder folder;
  // A plain open of a pipe for reading waits until a writer appears. No writer ever comes here, so
  // an open that waited would hang the test.
  ASSERT_EQ(mkfifo(folder.Join("Pipe.qb5").c_str(), 0600), 0);
  FileSpec spec = folder.Spec("Pipe.qb5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrLocked);
  EXPECT_EQ(handle, kInvalidHandle);
}

TEST(NativeFiles, AReadOnlyFileIsLockedForWriting) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the superuser";
  }
  TestFolder folder;
  folder.WriteFile("ReadOnly.qb5", "x");
  // With no write bit set, the owner is refused as well, while reading stays allowed.
  chmod(folder.Join("ReadOnly.qb5").c_str(), 0444);
  FileSpec spec = folder.Spec("ReadOnly.qb5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kErrLocked);
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kNoErr);
  EXPECT_EQ(OSClose(handle), kNoErr);
}

TEST(NativeFiles, AFileInThePlaceOfAFolderIsAMissingFolder) {
  TestFolder folder;
  folder.WriteFile("file", "x");
  // The path runs through a regular file as if it were a folder, and this counts as a missing
  // folder, not as a missing file.
  FileSpec spec = TestFolder::SpecIn(folder.Join("file/"), "Sales.qb5");
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrDirNotFound);
}

TEST(NativeFiles, InvalidHandlesGiveTheirCodes) {
  uint32_t value = 7;
  EXPECT_EQ(OSClose(kInvalidHandle), kErrBusy);
  EXPECT_EQ(OSFlushFile(kInvalidHandle), kErrBusy);
  // The failure still writes the result: the 7 becomes 0.
  EXPECT_EQ(OSGetEOF(kInvalidHandle, &value), kErrOpFailed);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(OSGetFPos(kInvalidHandle, &value), kErrOpFailed);
  EXPECT_EQ(OSSetEOF(kInvalidHandle, 10), kErrBusy);
  int32_t count = 4;
  char buffer[4];
  // At the current position the read itself fails and sets the count to 0, unlike the explicit
  // positions below.
  EXPECT_EQ(OSRead(kInvalidHandle, buffer, &count, -1), kErrEndOfFile);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(OSWrite(kInvalidHandle, buffer, 4, -1), kErrEndOfFile);
  // At an explicit position the handle fails where the position is set: the count stays.
  for (int32_t asked : {4, 0}) {
    count = asked;
    // A request for 0 bytes fails too, because the position is set before the count matters.
    EXPECT_EQ(OSRead(kInvalidHandle, buffer, &count, 0), kErrEndOfFile) << asked;
    EXPECT_EQ(count, asked);
    EXPECT_EQ(OSWrite(kInvalidHandle, buffer, asked, 0), kErrEndOfFile) << asked;
  }
}

// The engine's block transfers are positioned reads and writes that leave the current
// position alone, so a transfer at the current position is not disturbed by them.
TEST(NativeFiles, ExplicitTransfersLeaveTheCurrentPositionAlone) {
  TestFolder folder;
  folder.WriteFile("Data.qb5", std::string(3000, 'a'));
  FileSpec spec = folder.Spec("Data.qb5");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
  ASSERT_EQ(OSSetFPos(handle, 0, 100), kNoErr);
  char bytes[4] = {};
  int32_t count = 4;
  EXPECT_EQ(OSRead(handle, bytes, &count, 2000), kNoErr);
  EXPECT_EQ(OSWrite(handle, "WXYZ", 4, 2500), kNoErr);
  uint32_t position = 0;
  EXPECT_EQ(OSGetFPos(handle, &position), kNoErr);
  EXPECT_EQ(position, 100u);
  // Must land at byte 100. Had the explicit transfers moved the position, it would go to 2004
  // after the read or 2504 after the write.
  EXPECT_EQ(OSWrite(handle, "b", 1, -1), kNoErr);
  EXPECT_EQ(OSClose(handle), kNoErr);
  const std::string data = folder.ReadFile("Data.qb5");
  EXPECT_EQ(data.substr(100, 1), "b");
  EXPECT_EQ(data.substr(2500, 4), "WXYZ");
}

TEST(NativeShortcuts, ARelativeLinkCountsFromItsOwnFolderAndMustLeadSomewhere) {
  TestFolder folder;
  folder.WriteFile("Real.qb5", "x");
  const std::string links = folder.MakeFolder("Links");
  ASSERT_TRUE(MakeShortcut(links + "Sales.lnk", "../Real.qb5"));
  ASSERT_TRUE(MakeShortcut(links + "Gone.lnk", "../Nothing.qb5"));
  char result[kPathBufferSize];
  // No Sales.qb5 exists in Links; the call finds Sales.lnk there by exchanging the extension.
  ASSERT_TRUE(Resolve95Shortcut(nullptr, (links + "Sales.qb5").c_str(), result, false));
  // The target is appended to the link's folder as written, so the ".." stays in the result.
  EXPECT_EQ(std::string(result), links + "../Real.qb5");
  // A link whose target does not exist counts as unresolved, whether it is reached through the
  // document name or directly.
  EXPECT_FALSE(Resolve95Shortcut(nullptr, (links + "Gone.qb5").c_str(), result, false));
  EXPECT_FALSE(ResolveLinkFile(nullptr, (links + "Gone.lnk").c_str(), result, true));
}

TEST(NativeShortcuts, ALinkNotNamedLnkIsAnOrdinaryName) {
  TestFolder folder;
  folder.WriteFile("Real.qb5", "real");
  ASSERT_TRUE(MakeShortcut(folder.Join("Alias.qb5"), folder.Join("Real.qb5")));
  char result[kPathBufferSize];
  // The name does not end in .lnk, so the chain stops at once and returns the path it was given,
  // not the target.
  ASSERT_TRUE(FollowShortcutChain(nullptr, folder.Join("Alias.qb5").c_str(), result, false));
  EXPECT_EQ(std::string(result), folder.Join("Alias.qb5"));
  // The system follows it when the file is opened; the spec keeps the name used.
  FileSpec spec = folder.Spec("Alias.qb5");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kNoErr);
  EXPECT_EQ(NameOf(spec), "Alias.qb5");
  EXPECT_EQ(OSClose(handle), kNoErr);
}

TEST(NativeShortcuts, ChainComparisonIsExactSoACaseVariantTargetIsFollowed) {
  TestFolder folder;
  folder.WriteFile("sales.qb5", "x");
  ASSERT_TRUE(MakeShortcut(folder.Join("Sales.lnk"), folder.Join("sales.qb5")));
  char result[kPathBufferSize];
  // Asked for Sales.qb5, the chain goes through Sales.lnk to a target that differs only in its
  // first letter's case. A comparison that ignored case would take the two for the same file.
  ASSERT_TRUE(FollowShortcutChain(nullptr, folder.Join("Sales.qb5").c_str(), result, false));
  EXPECT_EQ(std::string(result), folder.Join("sales.qb5"));
}
