#include "builder/update/reference_rewrite.h"

#include <cstring>

#include "builder/driver/build_log.h"
#include "builder/update/reference_index.h"
#include "builder/update/reference_paths.h"
#include "builder/update/reference_text.h"
#include "builder/update/rewrite_witness.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/memory_blocks.h"
#include "resources/resource.h"

namespace {

// A missing name part is rebuilt before the pass compares it: the text after the last ":"
// of the relative path (else the full path) becomes the name part.
void RebuildNamePart(BigValueRequest* request, EngineId ref, const uint8_t* fileName) {
  LogFileProblem(fileName, IDS_LOG_NAME_NEEDS_REBUILD);
  const ReferenceTags& tags = ReferenceTagPaths();
  if (!ReadReferenceValue(request, ref, tags.relativePath) &&
      !ReadReferenceValue(request, ref, tags.fullPath)) {
    return;
  }
  Str255 name;
  const uint8_t* path = LockReferenceValue(request);
  const bool found = NameAfterLastColon(path, request->length, name);
  UnlockReferenceValue(request);
  if (!found) {
    return;
  }
  if (StoreReferenceValue(request, ref, tags.name, name, name[0] + 1)) {
    LogBuildMessage(IDS_LOG_NAME_REBUILT, name);
  }
}

}  // namespace

bool RewriteReference(EngineId db, EngineId ref, BigValueRequest* request, const uint8_t* fileName,
                      const DirectoryKey& reference, const RewritePass& pass, uint8_t* nameAfter) {
  const ReferenceTags& tags = ReferenceTagPaths();
  KeyPath referencePath;
  const bool isDirectory =
      ReferenceDirectory(referencePath, reference.path) && LocalGetPtr(db, referencePath, ref);

  if (!isDirectory || !ReadReferenceValue(request, ref, tags.name)) {
    // A reference that is not a directory has no values at all: it is logged like one
    // whose name part cannot be rebuilt.
    if (isDirectory) {
      RebuildNamePart(request, ref, fileName);
    } else {
      LogFileProblem(fileName, IDS_LOG_NAME_NEEDS_REBUILD);
    }
    if (!isDirectory || !ReadReferenceValue(request, ref, tags.name)) {
      // Follows the IDS_LOG_PROCESSING_FILE / IDS_LOG_NAME_NEEDS_REBUILD lines of this
      // reference just written.
      LogBuildMessage(IDS_LOG_REFERENCE_CORRUPT, nullptr);
      return false;
    }
  }
  TakeNameValue(request, nameAfter);
  if (!OSEqualStrNoCase(nameAfter, pass.oldName1) && !OSEqualStrNoCase(nameAfter, pass.oldName2)) {
    return true;
  }
  const uint8_t* newName = pass.newName;
  RewriteWitness witness;
  witness.Before(request, ref, nameAfter);
  if (!StoreReferenceValue(request, ref, tags.name, newName, newName[0] + 1)) {
    LogBuildMessage(IDS_LOG_MEMORY_ERROR, nullptr);
  }
  ReplacePathName(request, tags.relativePath, newName);
  for (const KeyPath& location : tags.locations) {
    (void)LocalDelete(ref, location);  // the entry may be absent: nothing to delete
  }
  ReindexFileReference(db, fileName, reference.path);
  // What the next pass will find: read back rather than assumed, since a store can fail.
  const bool named = ReadNamePart(db, ref, request, reference, nameAfter);
  if (witness.observing) {
    // ReadNamePart leaves `ref` on the reference again for the witness's read.
    witness.After(request, ref, reference, named ? nameAfter : newName);
  }
  return named;
}

void ReplacePathName(BigValueRequest* request, const uint8_t* tag, const uint8_t* newName) {
  const EngineId ref = request->id;
  if (!ReadReferenceValue(request, ref, tag)) {
    return;
  }
  const uint8_t* path = LockReferenceValue(request);
  const int32_t keep = KeptPathLength(path, request->length);
  UnlockReferenceValue(request);
  // The new path is made in the block itself: the part kept stays where it is and the new
  // name goes after it.
  const int32_t length = keep + newName[0];
  if (!BigBufferResize(request, length)) {
    LogBuildMessage(IDS_LOG_MEMORY_ERROR, nullptr);
    return;
  }
  auto* block = static_cast<uint8_t*>(BigBufferLock(request));
  if (block == nullptr) {
    LogBuildMessage(IDS_LOG_MEMORY_ERROR, nullptr);
    return;
  }
  std::memcpy(block + keep, newName + 1, newName[0]);
  MemUnlock(request->memory);
  request->id = ref;
  request->keyPath = tag;
  request->offset = 0;
  request->length = length;
  LocalBigPut(request);
}
