// The database half of the verification phase: one output of the solution folder, opened
// read-only, is checked for its structure, its options record and its file references.
#include <cstdio>
#include <cstring>

#include "builder/copy_phase.h"
#include "builder/driver/build_log.h"
#include "builder/driver/build_state.h"
#include "builder/update/big_value_io.h"
#include "builder/update/key_paths.h"
#include "builder/update/reference_names.h"
#include "builder/update/reference_paths.h"
#include "builder/update/update_phase.h"
#include "builder/verify_phase.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "resources/resource.h"
#include "solution/binding_key.h"
#include "solution/file_list.h"
#include "solution/naming_rule.h"
#include "solution/options_record.h"
#include "solution/solution_state.h"

namespace {

void EntryName(int32_t index, uint8_t* name) {
  OSCopyStr(LockEntries()[index].name, name);
  UnlockEntries();
}

// The output's name in the folder, as the update phase gave it.
void FinalName(int32_t index, uint8_t* name) {
  Str255 entryName;
  EntryName(index, entryName);
  OutputFileName(entryName, index, true, name);
}

// The two lines of a finding: the file, then what was found (with `detail` appended).
void LogFinding(const uint8_t* outputName, int32_t number, const uint8_t* detail) {
  LogBuildMessage(IDS_LOG_PROCESSING_FILE, outputName);
  LogBuildMessage(number, detail);
}

// An engine id that is released when it goes out of scope.
class ScopedId {
 public:
  ScopedId() { LocalGetNewId(&id_); }
  ~ScopedId() {
    if (id_ != 0) {
      LocalFreeId(id_);
    }
  }
  ScopedId(const ScopedId&) = delete;
  ScopedId& operator=(const ScopedId&) = delete;
  EngineId get() const { return id_; }

 private:
  EngineId id_ = 0;
};

// ---- Structure ------------------------------------------------------------------------

void KeepFirstFinding(void* context, const char* finding) {
  uint8_t* first = static_cast<uint8_t*>(context);
  if (first[0] == 0) {
    OSSetStr(first, finding);
  }
}

OSErr VerifyStructure(EngineId db, const uint8_t* outputName) {
  Str255 first;
  first[0] = 0;
  const int32_t findings = CheckDatabaseStructure(db, KeepFirstFinding, first, nullptr);
  if (findings == 0 && !LocalIsDamaged(db)) {
    return kNoErr;
  }
  const OpenFileRecord* file = LocalGetFilePtr(db);
  if (first[0] == 0 && file != nullptr && file->damagedAt != nullptr) {
    // No finding of the check's own: the line names where the engine refused the file.
    char where[160];
    std::snprintf(where, sizeof where, "the engine found it damaged (%s:%u)", file->damagedAt,
                  static_cast<unsigned>(file->damagedLine));
    OSSetStr(first, where);
  }
  LogFinding(outputName, IDS_LOG_VERIFY_DAMAGED, first);
  return kErrDamaged;
}

// ---- Options record -------------------------------------------------------------------

void OptionsRecordPath(uint8_t* path) {
  ClearKeyPath(path);
  (void)AppendByteComponent(path, 2);   // a fresh path: short components always fit
  (void)AppendByteComponent(path, 77);  // a fresh path: short components always fit
}

// The record under [2, 77] of an open database as the counted value it is stored as (its
// length byte included in *length); false when there is none.
bool ReadOptionsRecord(EngineId db, uint8_t* record, int32_t* length) {
  KeyPath path;
  OptionsRecordPath(path);
  if (!LocalGet(db, path, record, nullptr)) {
    *length = 0;
    return false;
  }
  *length = record[0] + 1;
  return true;
}

// The key as the build was given it, cut as the record cuts it.
bool KeyIsTheOneGiven(const uint8_t* record) {
  Str255 decoded;
  if (!DecodeBindingKey(record, decoded)) {
    return false;
  }
  const uint8_t* given = Solution().bindingKey;
  const int length = given[0] < kRecordKeyCapacity ? given[0] : kRecordKeyCapacity;
  return decoded[0] == length && std::memcmp(decoded + 1, given + 1, length) == 0;
}

// When the build stores no record, the copy keeps whatever its input held.
bool RecordAsInput(int32_t index, bool present, const uint8_t* record, int32_t length) {
  FileSpec source;
  std::memcpy(&source, &LockEntries()[index], sizeof source);
  UnlockEntries();
  ScopedId id;
  OpenFileRecord file;
  if (id.get() == 0 || LocalOpen(id.get(), &source, &file, kOpenReadOnly) != kNoErr) {
    return false;
  }
  uint8_t inputRecord[256];
  int32_t inputLength = 0;
  const bool inputPresent = ReadOptionsRecord(id.get(), inputRecord, &inputLength);
  LocalClose(id.get());
  if (inputPresent != present) {
    return false;
  }
  return !present || (inputLength == length && std::memcmp(inputRecord, record, length) == 0);
}

OSErr VerifyOptionsRecord(EngineId db, int32_t index, const uint8_t* outputName) {
  uint8_t record[256];
  int32_t length = 0;
  const bool present = ReadOptionsRecord(db, record, &length);
  bool sound = false;
  if (BuildStoresOptionsRecord()) {
    uint8_t expected[kOptionsRecordLength];
    std::memcpy(expected, Solution().optionsRecord, sizeof expected);
    expected[kRecordPrimaryOffset] = index == Solution().primaryIndex ? 1 : 0;
    sound = present && length == kOptionsRecordLength &&
            std::memcmp(record, expected, sizeof expected) == 0 && KeyIsTheOneGiven(record);
  } else {
    sound = RecordAsInput(index, present, record, length);
  }
  if (sound) {
    return kNoErr;
  }
  LogFinding(outputName, IDS_LOG_VERIFY_OPTIONS, nullptr);
  return kErrVerifyOptions;
}

// ---- File references ------------------------------------------------------------------

// What a reference's name part may be when it names a solution file: any of the names the
// rewrite matches (full, bare, bare with ".qb5", output) of any file of the list.
bool NamesASolutionFile(const uint8_t* name) {
  for (int32_t j = 0; j < Solution().fileCount; ++j) {
    ReferenceNames names;
    GetReferenceNames(j, &names);
    if (OSEqualStrNoCase(name, names.full) || OSEqualStrNoCase(name, names.bare) ||
        OSEqualStrNoCase(name, names.bareWithQB5) || OSEqualStrNoCase(name, names.output)) {
      return true;
    }
  }
  return false;
}

// Whether a name part leads to a file of the folder: the name of an output, or, for a name
// without extension, an output of that name with its extension (the product looks a bare
// name up with the extension the solution's files carry).
bool NamesAnOutput(const uint8_t* name) {
  Str255 finalName, bareFinal, bareName;
  OSCopyStr(name, bareName);
  StripExtension(bareName, true);
  const bool hasExtension = bareName[0] != name[0];
  for (int32_t j = 0; j < Solution().fileCount; ++j) {
    FinalName(j, finalName);
    if (OSEqualStrNoCase(name, finalName)) {
      return true;
    }
    OSCopyStr(finalName, bareFinal);
    StripExtension(bareFinal, true);
    if (!hasExtension && OSEqualStrNoCase(name, bareFinal)) {
      return true;
    }
  }
  return false;
}

OSErr VerifyReferences(EngineId db, const uint8_t* outputName) {
  ScopedId list, ref;
  if (list.get() == 0 || ref.get() == 0) {
    return kErrNoMemory;
  }
  BigValueRequest request;
  SetUpReferenceRequest(&request);
  OSErr result = kNoErr;
  // A file without references (or whose list the update logged as missing) has nothing here.
  // A reference without a name part is a damaged one, which the update phase has logged.
  (void)WalkReferences(db, list.get(), [&](const DirectoryKey& key) {
    Str255 name;
    if (ReadNamePart(db, ref.get(), &request, key, name) && NamesASolutionFile(name) &&
        !NamesAnOutput(name)) {
      LogFinding(outputName, IDS_LOG_VERIFY_REFERENCE, name);
      result = kErrVerifyReference;
    }
    return result == kNoErr;
  });
  BigBufferFree(&request);
  return result;
}

}  // namespace

OSErr VerifyOutputDatabase(int32_t index) {
  // The engine keeps a reference to the spec and the record until the close.
  FileSpec spec;
  std::memcpy(&spec, &Build().folder, sizeof spec);
  FinalName(index, spec.name);
  Str255 outputName;
  OSCopyStr(spec.name, outputName);

  ScopedId db;
  if (db.get() == 0) {
    return kErrNoMemory;
  }
  OpenFileRecord file;
  OSErr result = LocalOpen(db.get(), &spec, &file, kOpenReadOnly);
  if (result != kNoErr) {
    Str255 code;
    OSNumToString(result, code);
    LogFinding(outputName, IDS_LOG_VERIFY_MISSING, code);
    return result;
  }
  result = VerifyStructure(db.get(), outputName);
  // A damaged tree cannot be trusted to answer the lookups below.
  if (result == kNoErr) {
    result = VerifyOptionsRecord(db.get(), index, outputName);
  }
  if (result == kNoErr) {
    result = VerifyReferences(db.get(), outputName);
  }
  LocalClose(db.get());
  return result;
}
