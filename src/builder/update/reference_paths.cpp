/*
 * Spells the key paths of the reference directories and value tags, and reads a reference's name
 * part through them. ReadNamePart sets the pointer on the reference's directory first, because the
 * tag paths are relative to it, then has TakeNameValue copy the name out of the request's buffer.
 */
#include "builder/update/reference_paths.h"

#include "builder/update/reference_text.h"

namespace {

void MakeTag(uint8_t* path, const char* tag) {
  ClearKeyPath(path);
  (void)AppendTagComponent(path, tag);  // a fresh path: a four-byte tag always fits
}

}  // namespace

const ReferenceTags& ReferenceTagPaths() {
  // Built on the first call and shared from then on, so callers may keep references to the tags.
  static const ReferenceTags tags = [] {
    ReferenceTags t;
    MakeTag(t.name, "NAME");
    MakeTag(t.relativePath, "RPTH");
    MakeTag(t.fullPath, "FPTH");
    const char* located[5] = {"FPTH", "Fali", "alis", "SPAT", "SRPT"};
    for (int i = 0; i < 5; ++i) {
      MakeTag(t.locations[i], located[i]);
    }
    return t;
  }();
  return tags;
}

void ReferencesDirectory(uint8_t* path) {
  ClearKeyPath(path);
  (void)AppendByteComponent(path, 32);  // a fresh path: short components always fit
  (void)AppendByteComponent(path, 5);   // a fresh path: short components always fit
}

bool ReferenceDirectory(uint8_t* path, const uint8_t* reference) {
  ReferencesDirectory(path);
  return AppendKeyPath(path, reference);
}

void TakeNameValue(BigValueRequest* request, uint8_t* name) {
  const uint8_t* value = LockReferenceValue(request);
  // The name is copied while the value is locked; the pointer is not used after the unlock.
  NamePartOf(value, request->length, name);
  UnlockReferenceValue(request);
}

bool ReadNamePart(EngineId db, EngineId ref, BigValueRequest* request,
                  const DirectoryKey& reference, uint8_t* name) {
  KeyPath referencePath;
  if (!ReferenceDirectory(referencePath, reference.path) || !LocalGetPtr(db, referencePath, ref) ||
      !ReadReferenceValue(request, ref, ReferenceTagPaths().name)) {
    return false;
  }
  TakeNameValue(request, name);
  return true;
}
