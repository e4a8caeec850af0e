#include "builder/copy_phase.h"

#include <cstring>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "builder/driver/build_subject.h"
#include "builder/progress/build_progress.h"
#include "engine/vorm.h"
#include "fslayer/file_ops.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// Copies from the database's handle into the copy until the end of the file, a failure or
// a cancel. The end shows as -39 from the read that follows the last full block, or as a
// read that delivered a last, shorter block. A failed write also reads -39 (the File system
// layer's code for a short write): it is kept apart from the end of the source, so that a
// full disk ends the build instead of leaving a cut-off copy that passes for a whole one.
OSErr CopyBlocks(OSHandle from, OSHandle to) {
  uint8_t* buffer = Build().copyBuffer;
  OSErr result = OSSetFPos(from, 0, 0);
  if (result == kNoErr) {
    result = OSSetFPos(to, 0, 0);
  }
  if (result != kNoErr) {
    return result;
  }
  for (;;) {
    int32_t count = kCopyBlockSize;
    const OSErr read = OSRead(from, buffer, &count, -1);
    if (read != kNoErr && read != kErrEndOfFile) {
      return read;
    }
    if (count > 0) {
      const OSErr written = OSWrite(to, buffer, count, -1);
      if (written != kNoErr) {
        return written;
      }
    }
    if (CancelRequested()) {
      return kErrCancelled;
    }
    if (read == kErrEndOfFile) {
      return kNoErr;
    }
  }
}

}  // namespace

void TemporaryFileName(int32_t index, FileSpec* spec) {
  static const char kPattern[] = "x00000000";
  spec->name[0] = static_cast<uint8_t>(sizeof kPattern - 1);
  std::memcpy(spec->name + 1, kPattern, sizeof kPattern - 1);
  uint32_t value = static_cast<uint32_t>(index);
  for (int position = static_cast<int>(sizeof kPattern) - 1; position > 1 && value > 0;
       --position) {
    spec->name[position] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  }
}

OSErr CopySolutionFile(int32_t index) {
  SetBuildProgress(kBuildProgressCopy, Solution().fileCount - index);
  SetBuildSubjectEntry(index, false);

  // The engine keeps a reference to the spec while the file is open, so it lives here rather
  // than in the list's block, which may move; what the open learnt is written back.
  FileSpec source;
  std::memcpy(&source, &LockEntries()[index], sizeof source);
  UnlockEntries();

  EngineId id = 0;
  LocalGetNewId(&id);
  if (id == 0) {
    return kErrNoMemory;
  }
  OpenFileRecord database;
  OSErr result = LocalOpen(id, &source, &database, kOpenReadOnly);
  if (result != kNoErr) {
    LocalFreeId(id);
    return result;
  }
  std::memcpy(&LockEntries()[index], &source, sizeof source);
  UnlockEntries();

  FileSpec copySpec;
  std::memcpy(&copySpec, &Build().folder, sizeof copySpec);
  TemporaryFileName(index, &copySpec);
  OSHandle copy = kInvalidHandle;
  result = OSCreate(&copySpec, kCreateNormal);
  if (result == kNoErr) {
    result = OSOpen(&copySpec, &copy, kOpenReadWrite);
  }
  if (result == kNoErr) {
    result = CopyBlocks(database.handle, copy);
    const OSErr closed = OSClose(copy);
    if (result == kNoErr) {
      // A close that fails may leave the copy short; the build must not go on with it.
      result = closed;
    }
  }
  LocalClose(id);
  LocalFreeId(id);
  return result;
}

OSErr CopySolutionFiles() {
  for (int32_t index = Solution().fileCount - 1; index >= 0; --index) {
    const OSErr result = CopySolutionFile(index);
    if (result != kNoErr) {
      return result;
    }
  }
  return kNoErr;
}
