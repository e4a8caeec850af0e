// Shortcuts made with the platform's own means (shell links on Windows, symbolic links
// natively), resolved through the layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fslayer/file_ops.h"
#include "fslayer/paths.h"
#include "test_folder.h"

namespace {

// The count in name[0] bounds the text, so bytes left over from a longer earlier name are not
// compared.
std::string NameOf(const FileSpec& spec) {
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

// The real file lies in the Data subfolder while the tests place their shortcuts elsewhere, so the
// directory of a result tells whether a link was followed. MakeFolder returns its path with the
// separator, which the joining of target_ relies on.
class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = folder_.MakeFolder("Data");
    target_ = data_ + "Sales.qb5";
    std::string bytes = "target";
    folder_.WriteFile("Data/Sales.qb5", bytes);
  }
  std::string Resolve(const std::string& path, bool directoriesAllowed = false) {
    // The buffer starts with a marker, so a true answer that wrote no path shows up as
    // "untouched". "(false)" likewise cannot be mistaken for one of the full paths expected.
    char result[kPathBufferSize] = "untouched";
    if (!Resolve95Shortcut(nullptr, path.c_str(), result, directoriesAllowed)) {
      return "(false)";
    }
    return result;
  }
  TestFolder folder_;
  std::string data_;
  std::string target_;
};

}  // namespace

TEST_F(Shortcuts, AnExistingFileWinsOverItsShortcut) {
  folder_.WriteFile("Sales.qb5", "here");
  // The link leads to the file in Data, so if it were preferred the result would be target_ and
  // the comparison would fail.
  ASSERT_TRUE(MakeShortcut(folder_.Join("Sales.qb5.lnk"), target_));
  EXPECT_EQ(Resolve(folder_.Join("Sales.qb5")), folder_.Join("Sales.qb5"));
}

TEST_F(Shortcuts, CandidatesReplaceTheExtensionThenAppendLnk) {
  ASSERT_TRUE(MakeShortcut(folder_.Join("Sales.lnk"), target_));
  EXPECT_EQ(Resolve(folder_.Join("Sales.qb5")), target_);
  // Naming the shortcut itself also yields its target, although a file of exactly that name
  // exists: the rule that an existing file wins does not hold for a link.
  EXPECT_EQ(Resolve(folder_.Join("Sales.lnk")), target_);

  ASSERT_TRUE(MakeShortcut(folder_.Join("Report.qb5.lnk"), target_));
  EXPECT_EQ(Resolve(folder_.Join("Report.qb5")), target_);
  EXPECT_EQ(Resolve(folder_.Join("Missing.qb5")), "(false)");
}

TEST_F(Shortcuts, ADotInAFolderNameIsNoExtension) {
  const std::string dotted = folder_.MakeFolder("my.d");
  // "my.lnk" beside the folder must not stand for "my.d/x".
  ASSERT_TRUE(MakeShortcut(folder_.Join("my.lnk"), target_));
  // The last dot of the path stands before the last separator. Cutting there would turn "my.d/x"
  // into "my.lnk" and wrongly find the link to the sales file.
  EXPECT_EQ(Resolve(dotted + "x"), "(false)");
  ASSERT_TRUE(MakeShortcut(dotted + "x.lnk", target_));
  EXPECT_EQ(Resolve(dotted + "x"), target_);
}

TEST_F(Shortcuts, AShortcutToAFolderCountsOnlyWhenFoldersAreAllowed) {
  // The separator at the end of data_ is cut off, so that the link names the folder itself.
  ASSERT_TRUE(MakeShortcut(folder_.Join("Folder.lnk"), data_.substr(0, data_.size() - 1)));
  EXPECT_EQ(Resolve(folder_.Join("Folder.qb5")), "(false)");
  EXPECT_EQ(OSLastComponent(Resolve(folder_.Join("Folder.qb5"), true).c_str()),
            std::string("Data"));
}

TEST_F(Shortcuts, APathWithNoRoomForLnkTriesNoShortcut) {
  // The name has no extension to replace, so ".lnk" could only be appended: 257 + 4 = 261
  // characters, more than the 259 that fit with the terminator in a path buffer.
  const std::string longPath = folder_.path() + std::string(257 - folder_.path().size(), 'n');
  ASSERT_EQ(longPath.size(), 257u);
  EXPECT_EQ(Resolve(longPath), "(false)");
}

TEST_F(Shortcuts, OpeningThroughAShortcutNamesTheTargetInTheSpec) {
  ASSERT_TRUE(MakeShortcut(folder_.Join("Sales.lnk"), target_));
  FileSpec spec = folder_.Spec("Sales.qb5");
  OSHandle handle = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &handle, kOpenReadWrite), kNoErr);
  char bytes[6];
  int32_t count = 6;
  EXPECT_EQ(OSRead(handle, bytes, &count, 0), kNoErr);
  EXPECT_EQ(std::string(bytes, 6), "target");
  EXPECT_EQ(OSClose(handle), kNoErr);
  EXPECT_EQ(NameOf(spec), "Sales.qb5");
  // The target has the same file name as the one asked for, so the directory is what proves that
  // the spec was rewritten. Later calls with this spec reach the file in Data, not the folder of
  // the shortcut.
  EXPECT_EQ(std::string(spec.directory), data_);
}

TEST_F(Shortcuts, ChainsAreFollowedToTheEnd) {
  const std::string hop = folder_.MakeFolder("Hop") + "Next.lnk";
  ASSERT_TRUE(MakeShortcut(hop, target_));
  ASSERT_TRUE(MakeShortcut(folder_.Join("Start.lnk"), hop));
  char result[kPathBufferSize];
  // The path goes from Start.qb5 to Start.lnk, on to Next.lnk in the other folder and then to the
  // sales file, where a single resolving step is not enough.
  ASSERT_TRUE(FollowShortcutChain(nullptr, folder_.Join("Start.qb5").c_str(), result, false));
  EXPECT_EQ(std::string(result), target_);
  // Nothing to follow: the path itself, reported as followed when it exists.
  ASSERT_TRUE(FollowShortcutChain(nullptr, target_.c_str(), result, false));
  EXPECT_EQ(std::string(result), target_);
  EXPECT_FALSE(FollowShortcutChain(nullptr, folder_.Join("None.qb5").c_str(), result, false));
  // Even when the answer is false the result holds the path that was passed in, so it can be used
  // in a message.
  EXPECT_EQ(std::string(result), folder_.Join("None.qb5"));
}

TEST_F(Shortcuts, ACycleEndsAfterTwentySteps) {
  // a -> b -> c -> a: twenty steps from a end on c (20 = 6 * 3 + 2).
  ASSERT_TRUE(MakeShortcut(folder_.Join("a.lnk"), folder_.Join("b.lnk")));
  ASSERT_TRUE(MakeShortcut(folder_.Join("b.lnk"), folder_.Join("c.lnk")));
  ASSERT_TRUE(MakeShortcut(folder_.Join("c.lnk"), folder_.Join("a.lnk")));
  char result[kPathBufferSize];
  // The answer is true although the chain never reaches a real file, so it does not promise that
  // the result can be opened.
  ASSERT_TRUE(FollowShortcutChain(nullptr, folder_.Join("a.lnk").c_str(), result, false));
  EXPECT_EQ(std::string(result), folder_.Join("c.lnk"));

  // An open of a cycle ends too, on the shortcut file reached last: Windows opens the
  // shortcut file itself, natively the symbolic link leads nowhere.
  FileSpec spec = folder_.Spec("a.qb5");
  OSHandle handle = kInvalidHandle;
  const OSErr opened = OSOpen(&spec, &handle, kOpenReadOnly);
  EXPECT_TRUE(opened == kNoErr || opened == kErrNotFound) << opened;
  if (opened == kNoErr) {
    EXPECT_EQ(NameOf(spec), "c.lnk");
    (void)OSClose(handle);  // the test's handle; the file is what is tested
  }
}

TEST_F(Shortcuts, AShortcutToItselfEndsTheChainAtOnce) {
  ASSERT_TRUE(MakeShortcut(folder_.Join("Self.lnk"), folder_.Join("Self.lnk")));
  char result[kPathBufferSize];
  ASSERT_TRUE(FollowShortcutChain(nullptr, folder_.Join("Self.qb5").c_str(), result, false));
  // Self.qb5 does not exist, so Self.lnk is found first. It leads back to itself, and the result
  // is the shortcut's own path with the answer true.
  EXPECT_EQ(std::string(result), folder_.Join("Self.lnk"));
}

TEST_F(Shortcuts, APlainFileNamedLikeAShortcutIsNone) {
  folder_.WriteFile("Plain.lnk", "not a shortcut at all");
  char result[kPathBufferSize];
  // The extension alone does not make a shortcut: an ordinary file is refused, and the result
  // becomes an empty string instead of the path passed in, unlike with FollowShortcutChain.
  EXPECT_FALSE(ResolveLinkFile(nullptr, folder_.Join("Plain.lnk").c_str(), result, true));
  EXPECT_EQ(result[0], 0);
  EXPECT_FALSE(ResolveLinkFile(nullptr, folder_.Join("Absent.lnk").c_str(), result, true));
}
