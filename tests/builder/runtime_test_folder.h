// A scratch folder of the test's own (common/scratch_folder.h), removed again at the end,
// and the values of a sample solution.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder/runtime/runtime_stamp.h"
#include "common/file_bytes.h"
#include "common/scratch_folder.h"
#include "fslayer/file_specs.h"

class RuntimeTestFolder {
 public:
  explicit RuntimeTestFolder(const std::string& purpose)
      : folder_("runtime-" + purpose + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    EXPECT_FALSE(folder_.path().empty()) << "no scratch folder could be made";
  }

  std::filesystem::path Path(const std::string& name) const { return folder_.path() / name; }

  // A spec naming the folder, its name empty; the directory ends with the separator.
  FileSpec Spec() const {
    FileSpec spec{};
    const std::string directory = folder_.path().string() + kPathSeparator;
    std::strncpy(spec.directory, directory.c_str(), sizeof spec.directory - 1);
    return spec;
  }

  std::vector<uint8_t> Read(const std::string& name) const {
    const std::string bytes = ReadWholeFile(Path(name));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

 private:
  ScratchFolder folder_;
};

inline void SetCounted(uint8_t* out, const char* text) {
  out[0] = static_cast<uint8_t>(std::strlen(text));
  std::memcpy(out + 1, text, out[0]);
}

// "Sales Solution" with the primary file "Sales.ABC" and the extension ABC.
inline RuntimeStampValues SalesSolutionValues() {
  RuntimeStampValues values;
  SetCounted(values.solutionName, "Sales Solution");
  SetCounted(values.primaryOutputName, "Sales.ABC");
  SetCounted(values.typedExtension, "ABC");
  values.optionsRecord[0] = 89;
  values.optionsRecord[2] = 3;  // a three-byte key, encoded as the tool would have it
  values.optionsRecord[3] = 0x5A;
  values.optionsRecord[4] = 0x33;
  values.optionsRecord[5] = 0x71;
  values.optionsRecord[37] = 0x01;
  values.optionsRecord[39] = 1;  // kiosk mode
  values.optionsRecord[kOptionsPrimaryFlagOffset] = 1;
  return values;
}
