// What the fault tests share: a plan that is cleared when the test ends, and file specs in a
// scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/scratch_folder.h"
#include "fslayer/fault_plan.h"
#include "fslayer/file_specs.h"

// Sets a plan for the life of the object.
class ScopedFaultPlan {
 public:
  explicit ScopedFaultPlan(FaultKind kind, uint32_t nth, int error = 0, bool lasting = false) {
    FaultPlan plan;
    plan.kind = kind;
    plan.nth = nth;
    plan.error = error;
    plan.lasting = lasting;
    SetFaultPlan(plan);
  }
  ~ScopedFaultPlan() { ClearFaultPlan(); }
  ScopedFaultPlan(const ScopedFaultPlan&) = delete;
  ScopedFaultPlan& operator=(const ScopedFaultPlan&) = delete;
};

inline FileSpec SpecIn(const std::filesystem::path& folder, const std::string& name) {
  FileSpec spec;
  std::memset(&spec, 0, sizeof spec);
  spec.name[0] = static_cast<uint8_t>(name.size());
  std::memcpy(spec.name + 1, name.data(), name.size());
  const std::string directory = folder.string() + kPathSeparator;
  std::memcpy(spec.directory, directory.c_str(), directory.size() + 1);
  return spec;
}
