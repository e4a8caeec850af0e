#include "builder/rewrite_passes.h"

#include <algorithm>

#include "fslayer/compare_text.h"

int32_t RewritePassIndex::NameNumber(const uint8_t* name) {
  std::string bytes(reinterpret_cast<const char*>(name), static_cast<size_t>(name[0]) + 1);
  const auto known = numbers_.find(bytes);
  if (known != numbers_.end()) {
    return known->second;
  }
  std::vector<int32_t> passes;
  for (size_t p = 0; p < passes_.size(); ++p) {
    if (OSEqualStrNoCase(name, passes_[p].oldName1) ||
        OSEqualStrNoCase(name, passes_[p].oldName2)) {
      passes.push_back(static_cast<int32_t>(p));
    }
  }
  const auto number = static_cast<int32_t>(matches_.size());
  matches_.push_back(std::move(passes));
  numbers_.emplace(std::move(bytes), number);
  return number;
}

int32_t RewritePassIndex::NextMatch(int32_t number, int32_t from) const {
  const std::vector<int32_t>& passes = matches_[static_cast<size_t>(number)];
  const auto next = std::lower_bound(passes.begin(), passes.end(), from);
  return next == passes.end() ? static_cast<int32_t>(passes_.size()) : *next;
}
