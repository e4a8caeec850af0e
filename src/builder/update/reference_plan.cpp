/*
 * Works out in memory what the rewrite passes would do to each reference and reports the result to
 * the observer. PlanFileReferences walks the references with one pointer and reads their values
 * with a second, so the reads do not move the walk. For each reference, PlanReference gets the old
 * name, runs the normalize passes and then the rename passes over a copy, and reports only if a
 * pass matched.
 */
#include "builder/update/reference_plan.h"

#include <cstring>
#include <vector>

#include "builder/driver/build_observer.h"
#include "builder/update/big_value_io.h"
#include "builder/update/key_paths.h"
#include "builder/update/reference_paths.h"
#include "builder/update/reference_text.h"
#include "builder/update/rewrite_witness.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"

namespace {

// The path with its last ":"-component (or the whole of it, without ":") replaced.
std::vector<uint8_t> ReplacedPath(const std::vector<uint8_t>& path, const uint8_t* newName) {
  // The part kept includes the colon, and the new name goes in without its length byte:
  // Data:Old.qb5 with the new name New gives Data:New.
  const auto keep =
      static_cast<size_t>(KeptPathLength(path.data(), static_cast<int32_t>(path.size())));
  std::vector<uint8_t> replaced(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(keep));
  replaced.insert(replaced.end(), newName + 1, newName + 1 + newName[0]);
  return replaced;
}

// Applies the passes in order; true when one of them matched.
bool ApplyPasses(const RewritePasses& passes, uint8_t* name) {
  bool matched = false;
  for (size_t p = 0; p < passes.Count(); ++p) {
    const RewritePass& pass = passes[p];
    // Each pass compares the name as earlier passes left it, so order matters: A to B followed by
    // B to C turns A into C, while the reverse order stops at B.
    if (OSEqualStrNoCase(name, pass.oldName1) || OSEqualStrNoCase(name, pass.oldName2)) {
      std::memcpy(name, pass.newName, static_cast<size_t>(pass.newName[0]) + 1);
      matched = true;
    }
  }
  return matched;
}

void PlanReference(EngineId db, EngineId ref, BigValueRequest* request,
                   const DirectoryKey& reference, const RewritePasses& normalize,
                   const RewritePasses& rename) {
  KeyPath path;
  if (!ReferenceDirectory(path, reference.path) || !LocalGetPtr(db, path, ref)) {
    return;  // no directory: the rewrite logs it and leaves it
  }
  const ReferenceTags& tags = ReferenceTagPaths();
  const WitnessedValue relative = ReadWitnessedValue(request, ref, tags.relativePath);
  const WitnessedValue full = ReadWitnessedValue(request, ref, tags.fullPath);
  const WitnessedValue namePart = ReadWitnessedValue(request, ref, tags.name);
  Str255 oldName;
  // Presence alone decides: a relative path that yields no name is not followed by a try at the
  // full path.
  const WitnessedValue& rebuiltFrom = relative.present ? relative : full;
  if (namePart.present) {
    NamePartOf(namePart.bytes.data(), static_cast<int32_t>(namePart.bytes.size()), oldName);
  } else if (!NameAfterLastColon(rebuiltFrom.bytes.data(),
                                 static_cast<int32_t>(rebuiltFrom.bytes.size()), oldName)) {
    return;  // a name part that cannot be rebuilt: the reference is left alone
  }
  Str255 newName;
  std::memcpy(newName, oldName, static_cast<size_t>(oldName[0]) + 1);
  // Rename looks for bare names, which normalize produces, so it has to run second.
  const bool normalized = ApplyPasses(normalize, newName);
  const bool renamed = ApplyPasses(rename, newName);
  // A match counts even when the new name equals the old one, since the rewrite also acts on every
  // match.
  if (!normalized && !renamed) {
    return;
  }
  WitnessedValue newRelative;
  // An absent relative path stays absent, as the rewrite replaces only a path it can read.
  newRelative.present = relative.present;
  if (relative.present) {
    newRelative.bytes = ReplacedPath(relative.bytes, newName);
  }
  ObserveWitnessedRewrite(reference, oldName, newName, relative, newRelative, full);
}

}  // namespace

void PlanFileReferences(EngineId db, const RewritePasses& normalize, const RewritePasses& rename) {
  EngineId list = 0;
  EngineId ref = 0;
  LocalGetNewId(&list);
  LocalGetNewId(&ref);
  BigValueRequest request;
  SetUpReferenceRequest(&request);
  if (list != 0 && ref != 0) {
    // A file without [32, 5] has nothing to plan: the rewrite logs it.
    (void)WalkReferences(db, list, [&](const DirectoryKey& reference) {
      PlanReference(db, ref, &request, reference, normalize, rename);
    });
  }
  BigBufferFree(&request);
  if (ref != 0) {
    LocalFreeId(ref);
  }
  if (list != 0) {
    LocalFreeId(list);
  }
}
