// A scratch folder of the test's own under the system's temporary folder, removed again at
// the end, and the values of a sample solution.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder/runtime_stamp.h"
#include "fslayer/file_specs.h"

class RuntimeTestFolder {
 public:
  explicit RuntimeTestFolder(const std::string& purpose) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("zuz-runtime-" + purpose + "-" + std::string(info->name()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~RuntimeTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::filesystem::path Path(const std::string& name) const { return path_ / name; }

  // A spec naming the folder, its name empty; the directory ends with the separator.
  FileSpec Spec() const {
    FileSpec spec{};
    const std::string directory = path_.string() + kPathSeparator;
    std::strncpy(spec.directory, directory.c_str(), sizeof spec.directory - 1);
    return spec;
  }

  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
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
