// File operations through file specs and handles, the same in both builds.
#include "fslayer/file_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fslayer/counted_string.h"
#include "fslayer/drive_kind.h"
#include "fslayer/paths.h"
#include "test_folder.h"

namespace {

// Byte 0 of the name holds its length and the characters start at byte 1, so the string is built
// from the count and needs no terminator. The bytes stay in the engine character set, which is
// enough for the ASCII names compared here.
std::string NameOf(const FileSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

// The values repeat after 251 bytes, a length that divides no round block size, so a piece read
// from the wrong offset does not look right by accident: byte 0 is 0, while byte 16000 is 187 * 7
// % 251 = 54.
std::string Pattern(size_t size) {
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(i * 7 % 251);
  }
  return bytes;
}

// A folder path of exactly `length` characters (separator included) below `base`.
std::string FolderOfLength(const std::string& base, size_t length) {
  // The base has to end in a separator and be at least two characters short of the length. A base
  // that is already longer comes back unchanged.
  std::string path = base;
  while (path.size() < length) {
    const size_t room = length - path.size();  // characters still to add, separator included
    // A full segment takes 51 characters with its separator and is used only while more than 60
    // are missing, so at least 10 remain for the last one. With 61 to add, 50 letters and a
    // separator leave 10, which 9 letters and a separator fill exactly.
    const size_t segment = room > 60 ? 50 : room - 1;
    path += std::string(segment, 'd') + kPathSeparator;
  }
  return path;
}

// Closes its handle at the end of the scope, also when a failed ASSERT leaves the test early.
// Declare it after the TestFolder: destruction runs in reverse, so the file is closed before the
// folder object goes. A test that closes the handle itself must set it back to kInvalidHandle.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile() {
    if (handle != kInvalidHandle) {
      (void)OSClose(handle);  // the test's handle; the file is what is tested
    }
  }
  OSHandle handle = kInvalidHandle;
};

}  // namespace

TEST(FileSpecPath, JoinsDirectoryAndNameInTheWindowsCharacterSet) {
  FileSpec spec = TestFolder::SpecIn(std::string("dir") + kPathSeparator, "caf");
  // The count is raised first and then used as the index: it goes from 3 to 4 and the new
  // character lands in name[4], the first byte after "caf". The path must hold it as 0xE9.
  spec.name[++spec.name[0]] = 0x8E;  // engine e acute
  char path[kPathBufferSize];
  ASSERT_TRUE(OSBuildPath(&spec, path));
  EXPECT_EQ(std::string(path), std::string("dir") + kPathSeparator + "caf\xE9");
}

TEST(FileSpecPath, AnEmptyDirectoryNamesTheCurrentDirectory) {
  TestFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  FileSpec spec = TestFolder::SpecIn("", "here.txt");
  char path[kPathBufferSize];
  const bool built = OSBuildPath(&spec, path);
  const OSErr created = OSCreate(&spec, kCreateNormal);
  // The current directory belongs to the whole process, so it is put back before the first ASSERT,
  // which could otherwise return and leave later tests running inside this test's folder.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(built);
  EXPECT_EQ(created, kNoErr);
  EXPECT_TRUE(folder.Exists("here.txt"));
  EXPECT_EQ(std::string(OSLastComponent(path)), "here.txt");
}

TEST(FileSpecPath, FindFileSpecSplitsAPathAndKeepsTheOwnerBytes) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "x");
  FileSpec spec = TestFolder::SpecIn("", "");
  // A recognizable fill shows whether the lookup writes to the owner bytes, which belong to the
  // caller.
  std::memset(spec.owner, 0xA5, sizeof spec.owner);
  ASSERT_TRUE(OSFindFileSpec(folder.Join("Sales.qb5").c_str(), &spec));
  EXPECT_EQ(NameOf(spec), "Sales.qb5");
  EXPECT_EQ(std::string(spec.directory), folder.path());
  for (uint8_t b : spec.owner) {
    EXPECT_EQ(b, 0xA5);
  }
  EXPECT_FALSE(OSFindFileSpec(folder.Join("None.qb5").c_str(), &spec));
  // A failed lookup still changes the spec: the name becomes empty and the directory field
  // receives the whole path, file name included. A caller that needs the earlier contents must
  // keep a copy.
  EXPECT_EQ(spec.name[0], 0);
  EXPECT_EQ(std::string(spec.directory), folder.Join("None.qb5"));
}

// 249 characters of directory and 10 of name make a 259-character path, the longest there
// is; one more character is refused before anything is looked at, and nothing is written
// past the 260-byte path buffers.
TEST(FileNameLimit, DirectoryOf249AndNameOf10Work) {
  TestFolder folder;
  const std::string directory = FolderOfLength(folder.path(), 249);
  ASSERT_EQ(directory.size(), 249u);
  std::filesystem::create_directories(directory);
  FileSpec spec = TestFolder::SpecIn(directory, "0123456789");
  EXPECT_EQ(OSCreate(&spec, kCreateNormal), kNoErr);
  EXPECT_TRUE(OSExists(&spec));
  uint32_t size = 99;
  EXPECT_EQ(OSGetFileSize(&spec, &size), kNoErr);
  EXPECT_EQ(size, 0u);
  OpenFile file;
  EXPECT_EQ(OSOpen(&spec, &file.handle, kOpenReadWrite), kNoErr);
  EXPECT_EQ(OSClose(file.handle), kNoErr);
  // The handle was closed explicitly above, so it is forgotten here; otherwise the destructor
  // would close the same number a second time.
  file.handle = kInvalidHandle;
  EXPECT_EQ(OSDelete(&spec), kNoErr);
  EXPECT_FALSE(OSExists(&spec));
}

TEST(FileNameLimit, DirectoryOf250AndNameOf10AreRefused) {
  TestFolder folder;
  FileSpec spec = TestFolder::SpecIn(FolderOfLength(folder.path(), 250), "0123456789");
  OSHandle handle = 4242;  // a failure at the path leaves the handle alone
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kErrBadName);
  EXPECT_EQ(OSSpecialOpen(&spec, &handle), kErrBadName);
  uint8_t outByte = 7;
  EXPECT_EQ(OSAsyncOpen(&spec, &handle, kOpenReadOnly, &outByte), kErrBadName);
  EXPECT_EQ(handle, 4242);
  EXPECT_EQ(outByte, 7);
  EXPECT_EQ(OSCreate(&spec, kCreateNormal), kErrBadName);
  EXPECT_EQ(OSDelete(&spec), kErrBadName);
  uint8_t newName[] = {3, 'n', 'e', 'w'};
  // Renaming and measuring report the refused path with the general kErrOpFailed, where opening,
  // creating and deleting say kErrBadName.
  EXPECT_EQ(OSRename(&spec, newName), kErrOpFailed);
  uint32_t size = 99;
  EXPECT_EQ(OSGetFileSize(&spec, &size), kErrOpFailed);
  EXPECT_EQ(size, 99u);
  EXPECT_FALSE(OSExists(&spec));
}

TEST(FileNameLimit, ADirectoryFieldWithoutTerminatorIsRefused) {
  FileSpec spec = TestFolder::SpecIn("", "name");
  // With no NUL anywhere in the field, the search for the end of the directory has to stop at the
  // size of the field and not run on into the members behind it.
  std::memset(spec.directory, 'a', sizeof spec.directory);
  char path[kPathBufferSize];
  EXPECT_FALSE(OSBuildPath(&spec, path));
  OSHandle handle = kInvalidHandle;
  EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kErrBadName);
  EXPECT_EQ(OSCreate(&spec, kCreateNormal), kErrBadName);
  EXPECT_FALSE(OSExists(&spec));
}

TEST(FileOpen, MissingFileAndMissingFolderHaveTheirOwnCodes) {
  TestFolder folder;
  FileSpec missingFile = folder.Spec("Missing.qb5");
  OSHandle handle = 4242;
  EXPECT_EQ(OSOpen(&missingFile, &handle, kOpenReadOnly), kErrNotFound);
  // Once the path is accepted, a failed open does overwrite the handle: the 4242 becomes
  // kInvalidHandle. This differs from a path that is too long, where the handle keeps its old
  // value.
  EXPECT_EQ(handle, kInvalidHandle);
  FileSpec missingFolder =
      TestFolder::SpecIn(folder.Join("Nowhere") + kPathSeparator, "Missing.qb5");
  handle = 4242;
  EXPECT_EQ(OSOpen(&missingFolder, &handle, kOpenReadWrite), kErrDirNotFound);
  EXPECT_EQ(handle, kInvalidHandle);
}

TEST(FileOpen, SuccessRewritesTheSpecAndClearsTheOutByte) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "data");
  FileSpec spec = folder.Spec("Sales.qb5");
  std::memset(spec.owner, 0x5A, sizeof spec.owner);
  // The text of the directory ends at its terminator, so neither the path that is opened nor the
  // field written back may depend on what follows it.
  std::memset(spec.directory + std::strlen(spec.directory) + 1, 'j', 8);  // junk after NUL
  OpenFile file;
  uint8_t outByte = 9;
  ASSERT_EQ(OSAsyncOpen(&spec, &file.handle, kOpenReadWrite, &outByte), kNoErr);
  EXPECT_NE(file.handle, kInvalidHandle);
  // The 9 set beforehand proves that the open stores the zero itself. A path refused for its
  // length leaves this byte as it was.
  EXPECT_EQ(outByte, 0);
  EXPECT_EQ(NameOf(spec), "Sales.qb5");
  EXPECT_EQ(std::string(spec.directory), folder.path());
  for (uint8_t b : spec.owner) {
    EXPECT_EQ(b, 0x5A);
  }
}

// Sharing follows the modes: mode 0 lets others read only, "U" lets them write too.
TEST(FileOpen, ModesShareAsTheyPromise) {
  TestFolder folder;
  folder.WriteFile("Shared.qb5", "data");
  struct Case {
    uint8_t first, second;
    OSErr expected;
  };
  // Sharing is checked in both directions: the second open must be permitted by the first and must
  // itself tolerate what the first may do. Mode 0 followed by a plain read is therefore busy,
  // because the reader does not let others write and the first handle can. kOpenShared tolerates
  // the writer, so it succeeds in either order.
  for (const Case& c :
       {Case{kOpenReadWrite, kOpenReadWrite, kErrBusy},
        Case{kOpenReadWrite, kOpenReadOnly, kErrBusy}, Case{kOpenReadWrite, kOpenShared, kNoErr},
        Case{kOpenReadOnly, kOpenReadOnly, kNoErr}, Case{kOpenReadOnly, kOpenReadWrite, kErrBusy},
        Case{kOpenShared, kOpenReadWrite, kNoErr}}) {
    // Each open gets a spec of its own, since a successful open rewrites the one it is given.
    FileSpec first = folder.Spec("Shared.qb5");
    FileSpec second = folder.Spec("Shared.qb5");
    // Both handles close at the end of the round, so no case meets a file still held by the one
    // before it.
    OpenFile a, b;
    ASSERT_EQ(OSOpen(&first, &a.handle, c.first), kNoErr);
    EXPECT_EQ(OSOpen(&second, &b.handle, c.second), c.expected)
        << int{c.first} << " then " << int{c.second};
    if (c.expected == kErrBusy) {
      EXPECT_EQ(b.handle, kInvalidHandle);
      // A busy answer must leave the name in the spec usable, so that the caller can report it or
      // try again.
      EXPECT_EQ(NameOf(second), "Shared.qb5");
    }
  }
}

TEST(FileOpen, ACdRomRefusesWritingWithoutTryingButReads) {
  TestFolder folder;
  folder.WriteFile("Disc.qb5", "data");
  // The imposed kind is state outside the test and has to be cleared at the end. The checks up to
  // that call use EXPECT, which goes on after a failure, so the call is reached even then.
  OSImposeDriveKindForTesting(DriveKind::kCdRom);
  FileSpec spec = folder.Spec("Disc.qb5");
  OpenFile writing, reading;
  // Files written the same way open for writing in the other tests, so the refusal here comes from
  // the imposed kind and not from the file.
  EXPECT_EQ(OSOpen(&spec, &writing.handle, kOpenReadWrite), kErrLocked);
  EXPECT_EQ(writing.handle, kInvalidHandle);
  EXPECT_EQ(OSOpen(&spec, &reading.handle, kOpenReadOnly), kNoErr);
  OSClearImposedDriveKind();
}

TEST(FileOpen, ARemovableMediumIsProbedForWritingOnlyInModeZero) {
  TestFolder folder;
  folder.WriteFile("Stick.qb5", "data");
  OSImposeDriveKindForTesting(DriveKind::kRemovable);
  FileSpec spec = folder.Spec("Stick.qb5");
  {
    OpenFile file;
    EXPECT_EQ(OSOpen(&spec, &file.handle, kOpenReadWrite), kNoErr);
  }
  // The probe is gone again: only the file itself is left.
  size_t entries = 0;
  // The probe is created beside the file that is opened, so counting the entries of this folder
  // would reveal one left behind.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
  // A folder standing where the probe would go makes the medium look unwritable.
  folder.MakeFolder("foo543C.TMP");
  {
    OpenFile file;
    // The probe has a fixed name, and a folder of that name keeps it from being created as a file.
    // The open then reports kErrLocked although Stick.qb5 itself could be written.
    EXPECT_EQ(OSOpen(&spec, &file.handle, kOpenReadWrite), kErrLocked);
  }
  {
    OpenFile file;
    // The blocking folder is still there, yet reading succeeds, because this mode does not try the
    // probe.
    EXPECT_EQ(OSOpen(&spec, &file.handle, kOpenReadOnly), kNoErr);
  }
  OSClearImposedDriveKind();
}

TEST(FileOpen, DirectoriesDoNotOpenAsFiles) {
  TestFolder folder;
  folder.MakeFolder("Folder.qb5");
  FileSpec spec = folder.Spec("Folder.qb5");
  OpenFile file;
  // A folder gives the same code as a write-protected file, while OSExists answers true for it, so
  // existence alone does not mean that a spec can be opened.
  EXPECT_EQ(OSOpen(&spec, &file.handle, kOpenReadWrite), kErrLocked);
  EXPECT_TRUE(OSExists(&spec));
}

TEST(FileCreateDelete, CreateReplacesAndDeleteToleratesMissingFiles) {
  TestFolder folder;
  folder.WriteFile("Out.qb5", "old contents");
  FileSpec spec = folder.Spec("Out.qb5");
  EXPECT_EQ(OSCreate(&spec, kCreatePlaceholder), kNoErr);
  EXPECT_EQ(folder.ReadFile("Out.qb5"), "");
  EXPECT_EQ(OSCreate(&spec, kCreateTemporary), kNoErr);
  EXPECT_EQ(OSDelete(&spec), kNoErr);
  EXPECT_FALSE(folder.Exists("Out.qb5"));
  // The file is already gone, and deleting it again still counts as success: the result tells that
  // no such file is left, not that one was removed.
  EXPECT_EQ(OSDelete(&spec), kNoErr);
  FileSpec inMissingFolder = TestFolder::SpecIn(folder.Join("no") + kPathSeparator, "x");
  // A missing folder has no code of its own here, unlike in OSOpen, which reports kErrDirNotFound.
  EXPECT_EQ(OSCreate(&inMissingFolder, kCreateNormal), kErrCreateFailed);
}

TEST(FileCreateDelete, AFileHeldOpenCannotBeReplacedOrDeleted) {
  TestFolder folder;
  folder.WriteFile("Held.qb5", "keep");
  FileSpec spec = folder.Spec("Held.qb5");
  OpenFile file;
  ASSERT_EQ(OSOpen(&spec, &file.handle, kOpenReadWrite), kNoErr);
  EXPECT_EQ(OSCreate(&spec, kCreateNormal), kErrCreateFailed);
  EXPECT_EQ(OSDelete(&spec), kErrBusy);
  // The refused create must not have emptied the file first. It can be read back while the handle
  // is open because mode 0 lets others read.
  EXPECT_EQ(folder.ReadFile("Held.qb5"), "keep");
}

TEST(FileCreateDelete, AFolderCannotBeDeletedAsAFile) {
  TestFolder folder;
  folder.MakeFolder("Sub");
  FileSpec spec = folder.Spec("Sub");
  EXPECT_EQ(OSDelete(&spec), kErrBusy);
}

TEST(FileRename, MovesTheFileAndLeavesNothingBehind) {
  TestFolder folder;
  folder.WriteFile("x00000001", "payload");
  FileSpec spec = folder.Spec("x00000001");
  Str255 newName;
  OSSetStr(newName, "Sales.qb5");
  EXPECT_EQ(OSRename(&spec, newName), kNoErr);
  EXPECT_EQ(folder.ReadFile("Sales.qb5"), "payload");
  EXPECT_FALSE(folder.Exists("x00000001"));
  // The fixed name "-_X-_Q3-" must not remain in the folder either, after a success as here or
  // after the failures tested below.
  EXPECT_FALSE(folder.Exists("-_X-_Q3-"));
}

TEST(FileRename, FailsWithoutHarmOntoItsOwnNameAnotherFileOrWhenMissing) {
  TestFolder folder;
  folder.WriteFile("Sales.qb5", "sales");
  folder.WriteFile("Other.qb5", "other");
  FileSpec spec = folder.Spec("Sales.qb5");
  Str255 name;
  OSSetStr(name, "Sales.qb5");
  // The file's own name is refused just like the name of another file, so a caller must not expect
  // a rename without a change to succeed.
  EXPECT_EQ(OSRename(&spec, name), kErrOpFailed);
  OSSetStr(name, "Other.qb5");
  EXPECT_EQ(OSRename(&spec, name), kErrOpFailed);
  EXPECT_EQ(folder.ReadFile("Sales.qb5"), "sales");
  EXPECT_EQ(folder.ReadFile("Other.qb5"), "other");
  EXPECT_FALSE(folder.Exists("-_X-_Q3-"));

  FileSpec missing = folder.Spec("Missing.qb5");
  OSSetStr(name, "New.qb5");
  EXPECT_EQ(OSRename(&missing, name), kErrOpFailed);
  EXPECT_FALSE(folder.Exists("New.qb5"));
}

TEST(FileRename, ANewNameNeverLeadsOutOfTheFolder) {
  TestFolder folder;
  const std::string sub = folder.MakeFolder("Solution");
  folder.WriteFile("Solution/x00000001", "copy");
  FileSpec spec = TestFolder::SpecIn(sub, "x00000001");
  // The new name is a bare name within the spec's folder. One that contains a separator would be a
  // path, as "Sub" and "x" show even without "..", and an empty one would name the folder itself;
  // both rename calls must refuse all three.
  for (const std::string& name : {std::string("..") + kPathSeparator + "Escaped.qb5",
                                  std::string("Sub") + kPathSeparator + "x", std::string()}) {
    Str255 newName;
    OSSetStr(newName, name.c_str());
    EXPECT_EQ(OSRename(&spec, newName), kErrOpFailed) << name;
    EXPECT_EQ(OSRenameTo(&spec, newName), kErrOpFailed) << name;
  }
  EXPECT_FALSE(folder.Exists("Escaped.qb5"));
  EXPECT_EQ(folder.ReadFile("Solution/x00000001"), "copy");
}

TEST(FileRename, RenameToConvertsTheNewNameToTheWindowsCharacterSet) {
  TestFolder folder;
  folder.WriteFile("a.txt", "a");
  FileSpec spec = folder.Spec("a.txt");
  const uint8_t newName[] = {5, 'c', 'a', 'f', 0x8E, 's'};  // engine e acute
  ASSERT_EQ(OSRenameTo(&spec, newName), kNoErr);
  FileSpec renamed = TestFolder::SpecIn(folder.path(), "");
  // The new name is already a counted string in the engine set, so it is copied as it stands: 6
  // bytes, the count and five characters.
  std::memcpy(renamed.name, newName, sizeof newName);
  EXPECT_TRUE(OSExists(&renamed));
  EXPECT_FALSE(folder.Exists("a.txt"));
}

TEST(FileSize, MeasuresWithoutOpening) {
  TestFolder folder;
  folder.WriteFile("Sized.qb5", Pattern(3000));
  FileSpec spec = folder.Spec("Sized.qb5");
  uint32_t size = 0;
  EXPECT_EQ(OSGetFileSize(&spec, &size), kNoErr);
  EXPECT_EQ(size, 3000u);
  FileSpec missing = folder.Spec("Missing");
  size = 5;
  EXPECT_EQ(OSGetFileSize(&missing, &size), kErrOpFailed);
  // The 5 survives, so on failure the size is not written and means nothing to a caller that
  // ignores the result.
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(OSNextFile());
}

// Gives each test a fresh file of 20000 patterned bytes, opened for reading and writing. file_ is
// declared after folder_ and so closes its handle first.
class FileTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteFile("Data.qb5", Pattern(20000));
    spec_ = folder_.Spec("Data.qb5");
    ASSERT_EQ(OSOpen(&spec_, &file_.handle, kOpenReadWrite), kNoErr);
  }
  TestFolder folder_;
  FileSpec spec_;
  OpenFile file_;
};

TEST_F(FileTransfer, ACopyLoopEndsWithAShortPieceAndThenNothing) {
  std::string buffer(16000, 0);
  const std::string expected = Pattern(20000);
  // The count goes in as the bytes wanted and comes back as the bytes delivered, so it is set anew
  // before each read. Position -1 continues from the current position.
  int32_t count = 16000;
  EXPECT_EQ(OSRead(file_.handle, buffer.data(), &count, -1), kNoErr);
  EXPECT_EQ(count, 16000);
  EXPECT_EQ(buffer, expected.substr(0, 16000));
  count = 16000;
  EXPECT_EQ(OSRead(file_.handle, buffer.data(), &count, -1), kErrEndOfFile);
  // kErrEndOfFile comes together with valid data: 20000 - 16000 = 4000 bytes. A copy loop must
  // write out the count before it acts on the code, or it loses the last piece.
  EXPECT_EQ(count, 4000);
  EXPECT_EQ(buffer.substr(0, 4000), expected.substr(16000));
  count = 16000;
  EXPECT_EQ(OSRead(file_.handle, buffer.data(), &count, -1), kErrEndOfFile);
  EXPECT_EQ(count, 0);
}

TEST_F(FileTransfer, ExplicitPositionsCountFromTheStart) {
  const char block[4] = {'W', 'X', 'Y', 'Z'};
  EXPECT_EQ(OSWrite(file_.handle, block, 4, 1024), kNoErr);
  // What an explicit transfer does to the current position is the platform's; a transfer
  // at the current position goes where the position was set.
  EXPECT_EQ(OSSetFPos(file_.handle, 0, 1028), kNoErr);
  // The first write fills 1024 to 1027 and this one 1028 and 1029, so six bytes read from 1024
  // join both.
  EXPECT_EQ(OSWrite(file_.handle, block, 2, -1), kNoErr);
  char back[6] = {};
  int32_t count = 6;
  EXPECT_EQ(OSRead(file_.handle, back, &count, 1024), kNoErr);
  EXPECT_EQ(std::string(back, 6), "WXYZWX");

  // Across the end a read delivers what there is, past it nothing; before the start the
  // position cannot be set.
  count = 6;
  EXPECT_EQ(OSRead(file_.handle, back, &count, 20000 - 2), kErrEndOfFile);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(back, 2), Pattern(20000).substr(20000 - 2));
  count = 10;
  EXPECT_EQ(OSRead(file_.handle, back, &count, 50000), kErrEndOfFile);
  EXPECT_EQ(count, 0);
  count = 10;
  EXPECT_EQ(OSRead(file_.handle, back, &count, -5), kErrEndOfFile);
  // When the position cannot be set, the count keeps the requested 10, whereas a read past the end
  // sets it to 0. The code is the same for both, so the count cannot be trusted as bytes read.
  EXPECT_EQ(count, 10);
  EXPECT_EQ(OSWrite(file_.handle, block, 4, -5), kErrEndOfFile);
}

TEST_F(FileTransfer, SetEofExtendsAndCutsAndLeavesThePositionThere) {
  uint32_t size = 0;
  EXPECT_EQ(OSGetEOF(file_.handle, &size), kNoErr);
  EXPECT_EQ(size, 20000u);
  EXPECT_EQ(OSSetEOF(file_.handle, 3 * 1024 * 10), kNoErr);
  EXPECT_EQ(OSGetEOF(file_.handle, &size), kNoErr);
  EXPECT_EQ(size, 30720u);
  uint32_t position = 0;
  EXPECT_EQ(OSGetFPos(file_.handle, &position), kNoErr);
  // Changing the size also moves the current position to the new end, so a transfer at position -1
  // needs OSSetFPos first if it is meant to go elsewhere.
  EXPECT_EQ(position, 30720u);
  char tail[16];
  int32_t count = 16;
  EXPECT_EQ(OSRead(file_.handle, tail, &count, 30720 - 16), kNoErr);
  EXPECT_EQ(std::string(tail, 16), std::string(16, '\0'));  // the extension reads as zeros

  EXPECT_EQ(OSSetEOF(file_.handle, 100), kNoErr);
  EXPECT_EQ(OSGetEOF(file_.handle, &size), kNoErr);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(OSFlushFile(file_.handle), kNoErr);
}

TEST_F(FileTransfer, SetFPosSucceedsWhereTheMoveLands) {
  uint32_t position = 0;
  EXPECT_EQ(OSSetFPos(file_.handle, 0, 0), kNoErr);
  EXPECT_EQ(OSSetFPos(file_.handle, 0, 500), kNoErr);
  EXPECT_EQ(OSSetFPos(file_.handle, 1, 100), kNoErr);
  EXPECT_EQ(OSGetFPos(file_.handle, &position), kNoErr);
  // Mode 0 counts from the start, 1 from the current position and 2 from the end: 500 + 100 = 600,
  // and below 20000 - 20 = 19980.
  EXPECT_EQ(position, 600u);
  EXPECT_EQ(OSSetFPos(file_.handle, 2, -20), kNoErr);
  EXPECT_EQ(OSGetFPos(file_.handle, &position), kNoErr);
  EXPECT_EQ(position, 19980u);
  EXPECT_EQ(OSSetFPos(file_.handle, 0, -1), kErrEndOfFile);
  EXPECT_EQ(OSSetFPos(file_.handle, 1, -100000), kErrEndOfFile);
  // An unknown mode gives the same code as a target before the start of the file.
  EXPECT_EQ(OSSetFPos(file_.handle, 3, 0), kErrEndOfFile);
}

namespace {
// The routine takes no argument, so its calls have to be counted outside it.
int quitCalls = 0;
void CountQuit() {
  ++quitCalls;
}
}  // namespace

TEST(Support, RemembersTheRoutineAndWindowUntilStopped) {
  int window = 0;
  OSInitSupport(CountQuit, &window);
  EXPECT_EQ(OSSupportWindow(), &window);
  OSStopSupport();
  EXPECT_EQ(OSSupportWindow(), nullptr);
  EXPECT_EQ(quitCalls, 0);  // kept, never called
}

TEST(FileSize, AFolderHasNoSize) {
  TestFolder folder;
  folder.MakeFolder("Sub");
  FileSpec spec = folder.Spec("Sub");
  uint32_t size = 99;
  EXPECT_EQ(OSGetFileSize(&spec, &size), kNoErr);
  // The 99 is overwritten, so success with size 0 can mean a folder as well as an empty file.
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(OSExists(&spec));
}

TEST(FileHandles, FlushAndCloseSucceedOnAnOpenFile) {
  TestFolder folder;
  folder.WriteFile("Once.qb5", "x");
  FileSpec spec = folder.Spec("Once.qb5");
  // A plain handle is used because the test closes it itself; an OpenFile would close it again.
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
  EXPECT_EQ(OSFlushFile(handle), kNoErr);
  EXPECT_EQ(OSClose(handle), kNoErr);
}
