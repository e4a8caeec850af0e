#include "builder/update/update_phase.h"

#include <cstring>

#include "builder/copy_phase.h"
#include "builder/driver/build_observer.h"
#include "builder/driver/build_state.h"
#include "builder/driver/build_subject.h"
#include "builder/progress/build_progress.h"
#include "builder/update/design_lock.h"
#include "builder/update/file_references.h"
#include "builder/update/key_paths.h"
#include "engine/vorm.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "solution/file_list.h"
#include "solution/naming_rule.h"
#include "solution/options_record.h"
#include "solution/solution_state.h"

bool BuildStoresOptionsRecord() {
  const SolutionDescription& s = Solution();
  return s.createRuntime != 0 || KioskMode() != 0 || s.customMenus != 0;
}

namespace {

void StoreOptionsRecord(EngineId db, bool primary) {
  uint8_t* record = Solution().optionsRecord;
  record[kRecordPrimaryOffset] = primary ? 1 : 0;
  KeyPath path;
  ClearKeyPath(path);
  (void)AppendByteComponent(path, 2);   // a fresh path: short components always fit
  (void)AppendByteComponent(path, 77);  // a fresh path: short components always fit
  LocalPut(db, path, record, nullptr);
  ObserveRecord(path, RecordChange::kWritten);
}

// Compaction; its own failures do not end the phase (a damaged tree is caught after the
// close), a cancel does. With the design lock the copy is squeezed and compacted again.
void CompactCopy(EngineId db) {
  Build().cancelStatus = kNoErr;
  const OSErr compressed = LocalCompress(db);
  if (compressed == kNoErr && Solution().removeAccess != 0 && Build().cancelStatus == kNoErr) {
    LocalSqueeze(db);
    if (Build().cancelStatus == kNoErr) {
      (void)LocalCompress(db);  // a damaged tree is caught after the close
    }
  }
}

OSErr GiveFinalName(FileSpec* copySpec, const uint8_t* name, int32_t index) {
  Str255 finalName;
  OutputFileName(name, index, true, finalName);
  if (OSEqualStrNoCase(finalName, copySpec->name)) {
    return kNoErr;
  }
  return OSRename(copySpec, finalName);
}

// One copy, with the file-reference passes made for the phase.
OSErr UpdateCopy(int32_t index, RewritePasses* normalize, RewritePasses* rename) {
  const bool primary = index == Solution().primaryIndex;
  ObserveFile(index);
  SetBuildSubjectEntry(index, true);
  Str255 name;
  const uint8_t* entryName = LockEntries()[index].name;
  std::memcpy(name, entryName, static_cast<size_t>(entryName[0]) + 1);
  UnlockEntries();

  // The engine keeps a reference to the spec and the record until the close.
  FileSpec copySpec;
  std::memcpy(&copySpec, &Build().folder, sizeof copySpec);
  TemporaryFileName(index, &copySpec);
  EngineId db = 0;
  LocalGetNewId(&db);
  if (db == 0) {
    return kErrNoMemory;
  }
  OpenFileRecord file;
  OSErr result = LocalOpen(db, &copySpec, &file, kOpenReadWrite);
  if (result != kNoErr) {
    LocalFreeId(db);
    return result;
  }
  if (BuildStoresOptionsRecord()) {
    StoreOptionsRecord(db, primary);
  }
  if (Solution().removeAccess != 0) {
    result = ApplyDesignLock(db);
    if (result != kNoErr) {
      LocalClose(db);
      LocalFreeId(db);
      return result;
    }
  }
  RunRewritePasses(db, name, normalize);
  RunRewritePasses(db, name, rename);
  CompactCopy(db);

  // Most engine calls above return nothing, so a copy whose tree the engine could not
  // follow would otherwise be renamed and reported as built. The engine marks such a file
  // damaged; the check is made before the close (which unbinds the id) and again on the
  // record after it (the close's own write-back may find damage).
  const bool damagedBeforeClose = LocalIsDamaged(db);
  LocalClose(db);
  result = Build().cancelStatus;
  if (result == kNoErr && (damagedBeforeClose || file.damaged != 0)) {
    result = kErrDamaged;
  }
  if (result == kNoErr) {
    result = GiveFinalName(&copySpec, name, index);
  }
  LocalFreeId(db);
  return result;
}

}  // namespace

OSErr UpdateSolutionFile(int32_t index) {
  RewritePasses normalize, rename;
  MakeNormalizePasses(&normalize);
  MakeRenamePasses(&rename);
  return UpdateCopy(index, &normalize, &rename);
}

OSErr UpdateSolutionFiles() {
  // The solution does not change while its files are updated: the passes are the same for
  // every file.
  RewritePasses normalize, rename;
  MakeNormalizePasses(&normalize);
  MakeRenamePasses(&rename);
  for (int32_t index = Solution().fileCount - 1; index >= 0; --index) {
    SetBuildProgress(kBuildProgressUpdate, Solution().fileCount - index);
    const OSErr result = UpdateCopy(index, &normalize, &rename);
    if (result != kNoErr) {
      return result;
    }
  }
  return kNoErr;
}
