// A file the user names for the tool to write is opened where it is: a plain file cut (the
// same file, with its links), a link written through, a device or a FIFO written as it is,
// and the file a standard stream goes to written through that stream, after what it holds.
#include "services/output_target.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "common/file_bytes.h"
#include "common/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

bool WriteTo(const char* path, const std::string& bytes, OutputTargetKind* kind = nullptr) {
  OutputTarget target;
  if (OpenOutputTarget(path, &target) != 0) {
    return false;
  }
  if (kind != nullptr) {
    *kind = target.kind;
  }
  const bool written =
      OSWrite(target.handle, bytes.data(), static_cast<int32_t>(bytes.size()), -1) == kNoErr;
  return OSClose(target.handle) == kNoErr && written;
}

ino_t InodeOf(const fs::path& path) {
  struct stat info = {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

}  // namespace

TEST(OutputTarget, APlainFileIsCutInPlaceAndALinkIsWrittenThrough) {
  ScratchFolder scratch("output-target-plain");
  const fs::path dir = scratch.path();
  ASSERT_TRUE(WriteWholeFile(dir / "log.txt", "an older, longer text"));
  fs::create_hard_link(dir / "log.txt", dir / "hard");
  fs::create_symlink(dir / "log.txt", dir / "link");
  const ino_t inode = InodeOf(dir / "log.txt");
  OutputTargetKind kind = OutputTargetKind::kDeviceOrPipe;
  ASSERT_TRUE(WriteTo((dir / "link").c_str(), "new", &kind));
  EXPECT_EQ(kind, OutputTargetKind::kPlainFile);
  EXPECT_TRUE(fs::is_symlink(dir / "link")) << "the link stays a link";
  EXPECT_EQ(ReadWholeFile(dir / "log.txt"), "new");
  EXPECT_EQ(InodeOf(dir / "log.txt"), inode) << "the same file, not one made anew";
  EXPECT_EQ(ReadWholeFile(dir / "hard"), "new") << "its other name sees the new bytes";

  ASSERT_TRUE(WriteTo((dir / "made.txt").c_str(), "made"));
  EXPECT_EQ(ReadWholeFile(dir / "made.txt"), "made");
  EXPECT_FALSE(WriteTo((dir / "no such folder" / "x").c_str(), "x"));
  OutputTarget target;
  EXPECT_NE(OpenOutputTarget(dir.c_str(), &target), 0) << "a folder is no file to write";
}

// A file another holder keeps under its lock (a log another run is writing) is not cut.
TEST(OutputTarget, AFileAnotherRunHoldsIsRefusedUncut) {
  ScratchFolder scratch("output-target-held");
  const fs::path path = scratch.path() / "held.log";
  ASSERT_TRUE(WriteWholeFile(path, "the other run's log"));
  const int holder = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  OutputTarget target;
  EXPECT_EQ(OpenOutputTarget(path.c_str(), &target), kOutputTargetHeld);
  close(holder);
  EXPECT_EQ(ReadWholeFile(path), "the other run's log");
  char text[160];
  DescribeSystemError(kOutputTargetHeld, text, sizeof text);
  EXPECT_NE(std::string(text).find("holds it open"), std::string::npos) << text;
}

TEST(OutputTarget, AFifoAndADeviceAreWrittenAsTheyAre) {
  ScratchFolder scratch("output-target-fifo");
  const fs::path fifo = scratch.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  OutputTargetKind kind = OutputTargetKind::kPlainFile;
  EXPECT_TRUE(WriteTo(fifo.c_str(), "through the pipe", &kind));
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_EQ(kind, OutputTargetKind::kDeviceOrPipe);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo) << "the FIFO stays a FIFO";
  EXPECT_TRUE(WriteTo("/dev/null", "gone", &kind));
  EXPECT_EQ(kind, OutputTargetKind::kDeviceOrPipe);
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

// With standard output redirected into a file, that file named by its path (or as
// /dev/stdout) gets the bytes after what the stream wrote, which stays.
TEST(OutputTarget, TheFileOfAStandardStreamIsWrittenThroughTheStream) {
  ScratchFolder scratch("output-target-stream");
  const fs::path file = scratch.path() / "out.txt";
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  const int redirected = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(redirected, 0);
  ASSERT_EQ(dup2(redirected, STDOUT_FILENO), STDOUT_FILENO);
  close(redirected);
  ASSERT_EQ(write(STDOUT_FILENO, "before\n", 7), 7);
  OutputTargetKind first = OutputTargetKind::kPlainFile;
  OutputTargetKind second = OutputTargetKind::kPlainFile;
  const bool wroteByPath = WriteTo(file.c_str(), "by its path\n", &first);
  const bool wroteByName = WriteTo("/dev/stdout", "as /dev/stdout\n", &second);
  ASSERT_EQ(write(STDOUT_FILENO, "after\n", 6), 6);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_TRUE(wroteByPath);
  EXPECT_TRUE(wroteByName);
  EXPECT_EQ(first, OutputTargetKind::kStandardStream);
  EXPECT_EQ(second, OutputTargetKind::kStandardStream);
  EXPECT_EQ(ReadWholeFile(file), "before\nby its path\nas /dev/stdout\nafter\n");
}
