// The writer with the File system layer's operations and the program's own payloads.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/runtime/runtime_writer.h"
#include "runtime_test_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the payload so that tests can compare it with a file. A resource that is not found gives
// an empty vector, which is how the tests detect a build without payloads and skip.
Bytes PayloadOf(int16_t resource) {
  PayloadBytes payload;
  if (!FindPayloadBytes(resource, &payload)) {
    return {};
  }
  return Bytes(payload.bytes, payload.bytes + payload.size);
}

bool Contains(const Bytes& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST(RuntimeFiles, WritesTheStampedRuntimeIntoAFolder) {
  if (PayloadOf(1).empty()) {
    GTEST_SKIP() << "this build links no payloads";
  }
  RuntimeTestFolder folder("write");
  RuntimeStampValues values = SalesSolutionValues();
  FileSpec spec = folder.Spec();
  RuntimeWriterSetup setup;
  setup.values = &values;
  setup.folderSpec = &spec;
  setup.files = StandardPayloadFileOps();
  ASSERT_EQ(WriteRuntimeEngine(&setup), kNoErr);

  for (int16_t n = 3; n <= kPayloadCount; ++n) {
    const std::string name = FindPayloadEntry(n)->fixedName;
    SCOPED_TRACE(name);
    EXPECT_EQ(folder.Read(name), PayloadOf(n));
  }
  // Resource 3 carries the markers; they arrive unpatched.
  EXPECT_TRUE(Contains(PayloadOf(3), "QBRSRC.DLL"));
  // More than one chunk here means the comparison of resource 31 above also covers a payload
  // written in several pieces.
  EXPECT_GT(PayloadOf(31).size(), static_cast<size_t>(kPayloadChunkSize));

  for (const char* name : {"Sales Solution.EXE", "QB_ABC.DLL"}) {
    SCOPED_TRACE(name);
    const Bytes file = folder.Read(name);
    // Stamping overwrites slots in place, so a stamped file keeps the size of its payload:
    // resource 1 for the executable, 2 for the library.
    EXPECT_EQ(file.size(), PayloadOf(name[0] == 'S' ? 1 : 2).size());
    EXPECT_TRUE(Contains(file, "QB_ABC.DLL"));
    EXPECT_TRUE(Contains(file, "Sales.ABC"));
    EXPECT_FALSE(Contains(file, "QBRSRC.DLL"));
    EXPECT_FALSE(Contains(file, "UFSNN6789"));
    EXPECT_FALSE(Contains(file, ".USR"));
  }
}

// A file that cannot be created ends the phase, whatever its resource: nothing after it is
// written.
TEST(RuntimeFiles, AFileThatCannotBeCreatedEndsThePhase) {
  if (PayloadOf(1).empty()) {
    GTEST_SKIP() << "this build links no payloads";
  }
  RuntimeTestFolder folder("blocked");
  // A folder under a payload's name keeps its file from being created.
  std::filesystem::create_directory(folder.Path("QBXML.DLL"));
  RuntimeStampValues values = SalesSolutionValues();
  FileSpec spec = folder.Spec();
  RuntimeWriterSetup setup;
  setup.values = &values;
  setup.folderSpec = &spec;
  setup.files = StandardPayloadFileOps();
  EXPECT_NE(WriteRuntimeEngine(&setup), kNoErr);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("QBXSLT.DLL")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Runtime Help.qhp")));

  // Resource 14 too.
  RuntimeTestFolder second("blocked-core");
  std::filesystem::create_directory(second.Path("QBRNET.DLL"));
  spec = second.Spec();
  EXPECT_NE(WriteRuntimeEngine(&setup), kNoErr);
  EXPECT_TRUE(std::filesystem::exists(second.Path("QBRLAYOT.DLL")));
  EXPECT_FALSE(std::filesystem::exists(second.Path("ZRTL70.DLL")));
}

#ifndef _WIN32
// The file-size limit stands in for a disk that fills up while resource 15 is written: the
// limit is set when its phase begins and lifted when the next one does.
struct rlimit savedFileSizeLimit;

// Resource 15 is written in phase 18. The copy starts from the saved limit, so every other phase
// restores it. Only the soft limit drops to 16 bytes, because an unprivileged process could not
// raise a lowered hard limit again.
void LimitFileSizeInPhase18(int16_t phase) {
  struct rlimit limit = savedFileSizeLimit;
  if (phase == 18) {
    limit.rlim_cur = 16;
  }
  setrlimit(RLIMIT_FSIZE, &limit);
}

// A library of the range the runtime once passed over (15 to 30) that a full disk cuts short
// ends the phase with the write's -39, leaves no part of itself, and nothing after it is
// written.
TEST(RuntimeFiles, APayloadCutShortByAFailedWriteIsDeletedAndEndsThePhase) {
  if (PayloadOf(1).empty()) {
    GTEST_SKIP() << "this build links no payloads";
  }
  ASSERT_GT(PayloadOf(15).size(), 16u);
  RuntimeTestFolder folder("cut-short");
  RuntimeStampValues values = SalesSolutionValues();
  FileSpec spec = folder.Spec();
  RuntimeWriterSetup setup;
  setup.values = &values;
  setup.folderSpec = &spec;
  setup.files = StandardPayloadFileOps();
  setup.setPhase = LimitFileSizeInPhase18;
  getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
  std::signal(SIGXFSZ, SIG_IGN);
  const OSErr result = WriteRuntimeEngine(&setup);
  setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(result, kErrEndOfFile);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("ZRTL70.DLL")));
  for (int16_t n = 16; n <= kPayloadCount; ++n) {
    const std::string name = FindPayloadEntry(n)->fixedName;
    SCOPED_TRACE(name);
    EXPECT_FALSE(std::filesystem::exists(folder.Path(name)));
  }
}
#endif

}  // namespace
