#include "common/scratch_folder.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// The label is cut here, so that a long test name leaves the paths in the folder short
// enough: the tool refuses paths of more than 259 characters.
constexpr size_t kMaxLabel = 60;

std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
  return text;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& label) {
  std::string name = "zuz-" + label.substr(0, kMaxLabel) + "-";
  for (char& c : name) {
    if (c == '/') {
      c = '-';  // a parameterised test's name
    }
  }
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) {
    return;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / (name + Hex(random()));
    // Only a folder this call made is taken: one that exists belongs to another run.
    if (std::filesystem::create_directory(candidate, error) && !error) {
      path_ = candidate;
      return;
    }
  }
}

ScratchFolder::~ScratchFolder() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
}
