// The runtime verification's comparing write against the file it reads back.
#include "builder/runtime/runtime_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "build_steps_env.h"

namespace {

class RuntimeCompare : public BuildStepTest {
 protected:
  // Opens `name` (written with `bytes`) read-only.
  OSHandle OpenWith(const char* name, const std::string& bytes) {
    const std::string path = folder_ + name;
    EXPECT_TRUE(WriteWholeFile(path, bytes));
    FileSpec spec;
    MakeFileEntry(path.c_str(), &spec);
    OSHandle handle = kInvalidHandle;
    EXPECT_EQ(OSOpen(&spec, &handle, kOpenReadOnly), kNoErr);
    return handle;
  }
};

TEST_F(RuntimeCompare, EqualBytesAtTheirPlaceCompareEqual) {
  const std::string bytes(20000, 'r');
  const OSHandle file = OpenWith("runtime.bin", bytes);
  RuntimeComparison found;
  EXPECT_EQ(CompareRuntimeWrite(&found, file, bytes.data(), 20000, 0), kNoErr);
  EXPECT_FALSE(found.differs);
  EXPECT_EQ(found.compared, 20000u);
  EXPECT_EQ(OSClose(file), kNoErr);
}

// A read that cannot reach its position leaves its count as asked and delivers nothing: the
// comparison must not take the buffer's old contents (here the same bytes, read just before
// at the same place) for what the file holds.
TEST_F(RuntimeCompare, AReadThatCannotBePlacedDiffers) {
  const std::string bytes(100, 's');
  const OSHandle file = OpenWith("runtime.bin", bytes);
  RuntimeComparison first;
  EXPECT_EQ(CompareRuntimeWrite(&first, file, bytes.data(), 100, 0), kNoErr);
  ASSERT_FALSE(first.differs);
  EXPECT_EQ(OSClose(file), kNoErr);

  RuntimeComparison unplaced;
  EXPECT_EQ(CompareRuntimeWrite(&unplaced, kInvalidHandle, bytes.data(), 100, 0), kNoErr);
  EXPECT_TRUE(unplaced.differs);
  EXPECT_EQ(unplaced.compared, 100u);
}

TEST_F(RuntimeCompare, AFileThatEndsEarlyDiffers) {
  const std::string bytes(100, 't');
  const OSHandle file = OpenWith("runtime.bin", bytes.substr(0, 60));
  RuntimeComparison found;
  EXPECT_EQ(CompareRuntimeWrite(&found, file, bytes.data(), 100, 0), kNoErr);
  EXPECT_TRUE(found.differs);
  EXPECT_EQ(OSClose(file), kNoErr);
}

}  // namespace
