#include "builder/file_references.h"

#include <cstring>

#include "builder/big_value_io.h"
#include "builder/build_log.h"
#include "builder/key_paths.h"
#include "builder/reference_index.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/memory_blocks.h"
#include "resources/resource.h"
#include "solution/file_list.h"
#include "solution/naming_rule.h"
#include "solution/solution_state.h"

namespace {

constexpr int32_t kKeyBatch = 32;

// The names solution file `index` goes by in references.
struct ReferenceNames {
  Str255 full;
  Str255 bare;
  Str255 bareWithQB5;
  Str255 output;
};

void CopyCounted(const uint8_t* from, uint8_t* to) {
  std::memcpy(to, from, static_cast<size_t>(from[0]) + 1);
}

void GetReferenceNames(int32_t index, ReferenceNames* names) {
  std::memset(names, 0, sizeof *names);
  CopyCounted(LockEntries()[index].name, names->full);
  UnlockEntries();
  CopyCounted(names->full, names->bare);
  StripExtension(names->bare, true);
  CopyCounted(names->bare, names->bareWithQB5);
  Str255 qb5;
  OSSetStr(qb5, ".qb5");
  if (names->bareWithQB5[0] + qb5[0] <= 255) {
    OSConcatStr(names->bareWithQB5, names->bareWithQB5, qb5);
  }
  OutputFileName(names->bare, index, true, names->output);
}

// The value read last as a counted name, cut to what the value holds.
void TakeNameValue(BigValueRequest* request, uint8_t* name) {
  name[0] = 0;
  const uint8_t* value = LockReferenceValue(request);
  if (value != nullptr && request->length > 0) {
    int32_t length = value[0];
    if (length > request->length - 1) {
      length = request->length - 1;
    }
    name[0] = static_cast<uint8_t>(length);
    std::memcpy(name + 1, value + 1, static_cast<size_t>(length));
  }
  UnlockReferenceValue(request);
}

struct Tags {
  KeyPath name, relativePath, fullPath;
  KeyPath locations[5];
};

void MakeTag(uint8_t* path, const char* tag) {
  ClearKeyPath(path);
  AppendTagComponent(path, tag);
}

const Tags& ReferenceTags() {
  static const Tags tags = [] {
    Tags t;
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

// Step 2 of the rewrite: the name part is missing; the text after the last ":" of the
// relative path (else the full path) becomes the name part.
void RebuildNamePart(BigValueRequest* request, EngineId ref, const uint8_t* fileName) {
  LogFileProblem(fileName, IDS_LOG_NAME_NEEDS_REBUILD);
  const Tags& tags = ReferenceTags();
  if (!ReadReferenceValue(request, ref, tags.relativePath) &&
      !ReadReferenceValue(request, ref, tags.fullPath)) {
    return;
  }
  Str255 name;
  bool found = false;
  const uint8_t* value = LockReferenceValue(request);
  if (value != nullptr) {
    for (int32_t at = request->length - 1; at >= 0; --at) {
      if (value[at] == ':') {
        const int32_t length = request->length - 1 - at;
        name[0] = static_cast<uint8_t>(length < 255 ? length : 255);
        std::memcpy(name + 1, value + at + 1, name[0]);
        found = true;
        break;
      }
    }
  }
  UnlockReferenceValue(request);
  if (!found) {
    return;
  }
  if (StoreReferenceValue(request, ref, tags.name, name, name[0] + 1)) {
    LogBuildMessage(IDS_LOG_NAME_REBUILT, name);
  }
}

void RewriteReference(EngineId db, EngineId ref, BigValueRequest* request, const uint8_t* fileName,
                      const DirectoryKey& reference, const uint8_t* oldName1,
                      const uint8_t* oldName2, const uint8_t* newName) {
  const Tags& tags = ReferenceTags();
  KeyPath referencePath;
  ClearKeyPath(referencePath);
  AppendByteComponent(referencePath, 32);
  AppendByteComponent(referencePath, 5);
  const bool isDirectory =
      AppendKeyPath(referencePath, reference.path) && LocalGetPtr(db, referencePath, ref);

  if (!isDirectory || !ReadReferenceValue(request, ref, tags.name)) {
    // A reference that is not a directory has no values at all: it is logged like one
    // whose name part cannot be rebuilt.
    if (isDirectory) {
      RebuildNamePart(request, ref, fileName);
    } else {
      LogFileProblem(fileName, IDS_LOG_NAME_NEEDS_REBUILD);
    }
    if (!isDirectory || !ReadReferenceValue(request, ref, tags.name)) {
      // Follows the MSG 0000 / WRN 0001 lines of this reference just written.
      LogBuildMessage(IDS_LOG_REFERENCE_CORRUPT, nullptr);
      return;
    }
  }
  Str255 name;
  TakeNameValue(request, name);
  if (!OSEqualStrNoCase(name, oldName1) && !OSEqualStrNoCase(name, oldName2)) {
    return;
  }
  if (!StoreReferenceValue(request, ref, tags.name, newName, newName[0] + 1)) {
    LogBuildMessage(IDS_LOG_MEMORY_ERROR, nullptr);
  }
  ReplacePathName(request, tags.relativePath, newName);
  for (const KeyPath& location : tags.locations) {
    LocalDelete(ref, location);
  }
  ReindexFileReference(db, fileName, reference.path);
}

}  // namespace

void ReplacePathName(BigValueRequest* request, const uint8_t* tag, const uint8_t* newName) {
  const EngineId ref = request->id;
  if (!ReadReferenceValue(request, ref, tag)) {
    return;
  }
  int32_t keep = 0;
  const uint8_t* value = LockReferenceValue(request);
  for (int32_t at = request->length - 1; value != nullptr && at >= 0; --at) {
    if (value[at] == ':') {
      keep = at + 1;
      break;
    }
  }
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

void RewriteFileReferences(EngineId db, const uint8_t* fileName, const uint8_t* oldName1,
                           const uint8_t* oldName2, const uint8_t* newName) {
  EngineId list = 0;
  EngineId ref = 0;
  LocalGetNewId(&list);
  LocalGetNewId(&ref);
  BigValueRequest request;
  SetUpReferenceRequest(&request);
  if (list != 0 && ref != 0) {
    KeyPath references;
    ClearKeyPath(references);
    AppendByteComponent(references, 32);
    AppendByteComponent(references, 5);
    DirectoryKey keys[kKeyBatch];
    int32_t count = 0;
    if (!ReadDirectoryKeys(db, references, list, nullptr, keys, kKeyBatch, &count)) {
      LogFileProblem(fileName, IDS_LOG_ITEMS_MISSING);
    }
    while (count > 0) {
      for (int32_t i = 0; i < count; ++i) {
        RewriteReference(db, ref, &request, fileName, keys[i], oldName1, oldName2, newName);
      }
      if (count < kKeyBatch) {
        break;
      }
      const DirectoryKey last = keys[count - 1];
      ReadDirectoryKeys(db, references, list, &last, keys, kKeyBatch, &count);
    }
  }
  BigBufferFree(&request);
  if (ref != 0) {
    LocalFreeId(ref);
  }
  if (list != 0) {
    LocalFreeId(list);
  }
}

void NormalizeFileReferences(EngineId db, const uint8_t* fileName) {
  for (int32_t j = Solution().fileCount - 1; j >= 0; --j) {
    ReferenceNames names;
    GetReferenceNames(j, &names);
    RewriteFileReferences(db, fileName, names.full, names.bareWithQB5, names.bare);
  }
}

void RenameFileReferences(EngineId db, const uint8_t* fileName) {
  for (int32_t j = Solution().fileCount - 1; j >= 0; --j) {
    ReferenceNames names;
    GetReferenceNames(j, &names);
    if (!OSEqualStrNoCase(names.bare, names.output)) {
      RewriteFileReferences(db, fileName, names.bare, names.bare, names.output);
    }
  }
}
