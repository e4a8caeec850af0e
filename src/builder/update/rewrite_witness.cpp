#include "builder/update/rewrite_witness.h"

#include <cstring>

#include "builder/driver/build_observer.h"
#include "builder/update/reference_paths.h"

namespace {

// The value under `tag` as it stands, for the observer; empty with `present` false when there
// is none.
std::vector<uint8_t> ObservedValue(BigValueRequest* request, EngineId ref, const uint8_t* tag,
                                   bool* present) {
  std::vector<uint8_t> bytes;
  *present = ReadReferenceValue(request, ref, tag);
  const uint8_t* value = *present ? LockReferenceValue(request) : nullptr;
  if (value != nullptr && request->length > 0) {
    bytes.assign(value, value + request->length);
  }
  if (*present) {
    UnlockReferenceValue(request);
  }
  return bytes;
}

ObservedBytes Observed(const std::vector<uint8_t>& bytes, bool present) {
  ObservedBytes observed;
  if (present) {
    static const uint8_t kNothing = 0;
    observed.bytes = bytes.empty() ? &kNothing : bytes.data();
    observed.length = static_cast<int32_t>(bytes.size());
  }
  return observed;
}

}  // namespace

void RewriteWitness::Before(BigValueRequest* request, EngineId ref, const uint8_t* name) {
  observing = ObservingReferences();
  if (!observing) {
    return;
  }
  std::memcpy(oldName, name, static_cast<size_t>(name[0]) + 1);
  oldRelative = ObservedValue(request, ref, ReferenceTagPaths().relativePath, &hadRelative);
  oldFull = ObservedValue(request, ref, ReferenceTagPaths().fullPath, &hadFull);
}

void RewriteWitness::After(BigValueRequest* request, EngineId ref, const DirectoryKey& reference,
                           const uint8_t* newName) {
  if (!observing) {
    return;
  }
  newRelative = ObservedValue(request, ref, ReferenceTagPaths().relativePath, &hasRelative);
  ReferenceRewrite rewrite;
  rewrite.reference = reference.path;
  rewrite.oldName = oldName;
  rewrite.newName = newName;
  rewrite.oldRelativePath = Observed(oldRelative, hadRelative);
  rewrite.oldFullPath = Observed(oldFull, hadFull);
  rewrite.newRelativePath = Observed(newRelative, hasRelative);
  ObserveReferenceRewrite(&rewrite);
}
