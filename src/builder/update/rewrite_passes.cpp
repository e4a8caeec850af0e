#include "builder/update/rewrite_passes.h"

#include <algorithm>

#include "fslayer/compare_text.h"

void RewritePasses::Add(const uint8_t* oldName1, const uint8_t* oldName2, const uint8_t* newName) {
  // Names asked about before a pass was added would miss it.
  numbers_.clear();
  matches_.clear();
  RewritePass& pass = passes_.emplace_back();
  OSCopyStr(oldName1, pass.oldName1);
  OSCopyStr(oldName2, pass.oldName2);
  OSCopyStr(newName, pass.newName);
}

int32_t RewritePasses::NameNumber(const uint8_t* name) {
  std::string bytes(reinterpret_cast<const char*>(name), static_cast<size_t>(name[0]) + 1);
  const auto known = numbers_.find(bytes);
  if (known != numbers_.end()) {
    return known->second;
  }
  std::vector<int32_t> matching;
  for (size_t p = 0; p < passes_.size(); ++p) {
    if (OSEqualStrNoCase(name, passes_[p].oldName1) ||
        OSEqualStrNoCase(name, passes_[p].oldName2)) {
      matching.push_back(static_cast<int32_t>(p));
    }
  }
  const auto number = static_cast<int32_t>(matches_.size());
  matches_.push_back(std::move(matching));
  numbers_.emplace(std::move(bytes), number);
  return number;
}

int32_t RewritePasses::NextMatch(int32_t number, int32_t from) const {
  const std::vector<int32_t>& matching = matches_[static_cast<size_t>(number)];
  const auto next = std::lower_bound(matching.begin(), matching.end(), from);
  return next == matching.end() ? static_cast<int32_t>(passes_.size()) : *next;
}
