// The rewrite passes of one update, and the index that tells for a reference's name part
// which of them will rewrite it.
//
// NormalizeFileReferences and RenameFileReferences are each a sequence of passes of
// RewriteFileReferences, one per solution file: a pass rewrites every reference whose name
// part equals either of its two old names (ignoring case) to its new name. The index answers
// "the first pass from p on that matches this name" with the very comparison a pass makes
// (OSEqualStrNoCase), asked once per distinct name and pass rather than once per reference
// and pass, so it agrees with the passes on every platform, whatever the platform's rule for
// case. What it learns holds as long as the passes do: for a whole update phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fslayer/counted_string.h"

struct RewritePass {
  Str255 oldName1;
  Str255 oldName2;
  Str255 newName;
};

class RewritePasses {
 public:
  // Appends a pass; the names are counted strings.
  void Add(const uint8_t* oldName1, const uint8_t* oldName2, const uint8_t* newName);
  size_t Count() const { return passes_.size(); }
  const RewritePass& operator[](size_t pass) const { return passes_[pass]; }

  // The number of a name part (a counted string) among those asked about so far.
  int32_t NameNumber(const uint8_t* name);
  // The first pass at or after `from` whose old names the name numbered `number` equals;
  // Count() when there is none.
  int32_t NextMatch(int32_t number, int32_t from) const;

 private:
  std::vector<RewritePass> passes_;
  std::unordered_map<std::string, int32_t> numbers_;  // by the name's bytes, length byte first
  std::vector<std::vector<int32_t>> matches_;         // per number, the passes in order
};
