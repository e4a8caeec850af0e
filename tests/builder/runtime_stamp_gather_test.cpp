#include "builder/runtime/runtime_stamp_gather.h"

#include <gtest/gtest.h>

#include <string>

#include "solution/file_list.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

std::string CountedText(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

TEST(RuntimeStampGather, TakesTheValuesFromTheSolutionDescription) {
  SetSolutionDefaults();
  ASSERT_TRUE(AllocateFileList());
  const std::string directory = std::string("data") + kPathSeparator;
  ASSERT_EQ(AddSolutionFile(nullptr, (directory + "Orders.qb5").c_str()), kNoErr);
  ASSERT_EQ(AddSolutionFile(nullptr, (directory + "Sales.qb5").c_str()), kNoErr);
  Solution().createRuntime = 1;
  SetSolutionExtension("ABC");
  // Index 1 is Sales.qb5, the second file added, so the primary output name expected below is
  // Sales.ABC, with the typed extension in place of .qb5.
  SetPrimaryFile(1);
  Solution().optionsRecord[kOptionsPrimaryFlagOffset] = 1;

  RuntimeStampValues values;
  GatherRuntimeStampValues(&values);
  EXPECT_EQ(CountedText(values.solutionName), "Sales Solution");
  EXPECT_EQ(CountedText(values.primaryOutputName), "Sales.ABC");
  EXPECT_EQ(CountedText(values.typedExtension), "ABC");
  EXPECT_EQ(values.optionsRecord[0], 89);
  EXPECT_EQ(values.optionsRecord[kOptionsPrimaryFlagOffset], 1);  // the stamp clears it
  DisposeSolution();
}

}  // namespace
