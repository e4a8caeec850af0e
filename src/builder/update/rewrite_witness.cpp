#include "builder/update/rewrite_witness.h"

#include <cstring>

#include "builder/update/reference_paths.h"

WitnessedValue ReadWitnessedValue(BigValueRequest* request, EngineId ref, const uint8_t* tag) {
  WitnessedValue value;
  value.present = ReadReferenceValue(request, ref, tag);
  const uint8_t* bytes = value.present ? LockReferenceValue(request) : nullptr;
  if (bytes != nullptr && request->length > 0) {
    value.bytes.assign(bytes, bytes + request->length);
  }
  if (value.present) {
    UnlockReferenceValue(request);
  }
  return value;
}

ObservedBytes ObservedBytesOf(const WitnessedValue& value) {
  ObservedBytes observed;
  if (value.present) {
    static const uint8_t kNothing = 0;
    observed.bytes = value.bytes.empty() ? &kNothing : value.bytes.data();
    observed.length = static_cast<int32_t>(value.bytes.size());
  }
  return observed;
}

void RewriteWitness::Before(BigValueRequest* request, EngineId ref, const uint8_t* name) {
  observing = ObservingReferences();
  if (!observing) {
    return;
  }
  std::memcpy(oldName, name, static_cast<size_t>(name[0]) + 1);
  oldRelative = ReadWitnessedValue(request, ref, ReferenceTagPaths().relativePath);
  oldFull = ReadWitnessedValue(request, ref, ReferenceTagPaths().fullPath);
}

void RewriteWitness::After(BigValueRequest* request, EngineId ref, const DirectoryKey& reference,
                           const uint8_t* newName) {
  if (!observing) {
    return;
  }
  newRelative = ReadWitnessedValue(request, ref, ReferenceTagPaths().relativePath);
  ObserveWitnessedRewrite(reference, oldName, newName, oldRelative, newRelative, oldFull);
}

void ObserveWitnessedRewrite(const DirectoryKey& reference, const uint8_t* oldName,
                             const uint8_t* newName, const WitnessedValue& oldRelative,
                             const WitnessedValue& newRelative, const WitnessedValue& oldFull) {
  ReferenceRewrite rewrite;
  rewrite.reference = reference.path;
  rewrite.oldName = oldName;
  rewrite.newName = newName;
  rewrite.oldRelativePath = ObservedBytesOf(oldRelative);
  rewrite.newRelativePath = ObservedBytesOf(newRelative);
  rewrite.oldFullPath = ObservedBytesOf(oldFull);
  ObserveReferenceRewrite(&rewrite);
}
