// Whole-file operations on file specs: create, delete, rename, existence and size.
#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"
#include "fslayer/layer_state.h"
#include "fslayer/native.h"
#include "fslayer/system_failure.h"

namespace {

// The name a renamed file passes through, so that a rename onto the file's own name (or a
// name differing from it only in case) meets a placeholder and fails instead of silently
// doing nothing or changing only the case.
constexpr uint8_t kRenameTemporaryName[] = {8, '-', '_', 'X', '-', '_', 'Q', '3', '-'};

constexpr uint64_t k4GiB = uint64_t{1} << 32;

// A new name names a file in the spec's own folder. Names reach renames from outside (the
// options file's renamed names), and one holding a separator (or, on Windows, a drive or
// stream colon) would move the file into another folder.
bool IsPlainName(const uint8_t* name) {
  if (name[0] == 0) {
    return false;
  }
  for (int i = 1; i <= name[0]; ++i) {
    const uint8_t c = name[i];
#ifdef _WIN32
    if (c == '\\' || c == '/' || c == ':') {
#else
    if (c == '/') {
#endif
      return false;
    }
  }
  return true;
}

}  // namespace

OSErr OSCreate(const FileSpec* spec, int16_t type) {
  char path[kPathBufferSize];
  if (!OSBuildPath(spec, path)) {
    return kErrBadName;
  }
  const bool temporary = type == 2 || type == 4;
  ResetSystemError();
  if (!NativeCreateEmpty(path, temporary)) {
    OSNoteFailure(FailedOperation::kCreate, path);
    return kErrCreateFailed;
  }
  return kNoErr;
}

OSErr OSDelete(const FileSpec* spec) {
  // The name is checked before existence: a name too long to build cannot be reported as
  // deleted, since nothing was looked at.
  char path[kPathBufferSize];
  if (!OSBuildPath(spec, path)) {
    return kErrBadName;
  }
  if (!OSExists(spec)) {
    return kNoErr;
  }
  ResetSystemError();
  if (!NativeDeleteFile(path)) {
    OSNoteFailure(FailedOperation::kDelete, path);
    return kErrBusy;
  }
  return kNoErr;
}

bool OSExists(const FileSpec* spec) {
  char path[kPathBufferSize];
  NativeEntry entry;
  return OSBuildPath(spec, path) && NativeFindFirst(path, &entry) == FindResult::kFound;
}

OSErr OSRenameTo(const FileSpec* spec, const uint8_t* newName) {
  char from[kPathBufferSize];
  if (!IsPlainName(newName) || !OSBuildPath(spec, from)) {
    return kErrOpFailed;
  }
  const char* separator = std::strrchr(from, kPathSeparator);
  const size_t directoryLength = separator ? static_cast<size_t>(separator - from) + 1 : 0;
  const size_t nameLength = newName[0];
  if (directoryLength + nameLength >= kPathBufferSize) {
    return kErrOpFailed;
  }
  char to[kPathBufferSize];
  std::memcpy(to, from, directoryLength);
  OSToWindowsChars(newName + 1, to + directoryLength, static_cast<int32_t>(nameLength));
  to[directoryLength + nameLength] = 0;
  ResetSystemError();
  if (!NativeMoveFile(from, to)) {
    OSNoteFailure(FailedOperation::kRename, from);
    return kErrOpFailed;
  }
  return kNoErr;
}

OSErr OSRename(const FileSpec* spec, const uint8_t* newName) {
  if (OSRenameTo(spec, kRenameTemporaryName) != kNoErr) {
    return OSRenameTo(spec, newName);
  }
  const bool placeholderMade = OSCreate(spec, kCreatePlaceholder) == kNoErr;
  FileSpec moved = *spec;
  std::memcpy(moved.name, kRenameTemporaryName, sizeof kRenameTemporaryName);
  const OSErr result = OSRenameTo(&moved, newName);
  // The placeholder is the rename's own: one that cannot be deleted would stay in the folder
  // as an empty file under the old name, and the rename back below would meet it.
  const bool placeholderLeft = placeholderMade && OSDelete(spec) != kNoErr;
  if (result != kNoErr) {
    // A file that cannot be put back is under the temporary name now, under neither of the
    // names the caller knows: that is not the plain failure a caller can go on from.
    const bool putBack = !placeholderLeft && OSRenameTo(&moved, spec->name) == kNoErr;
    return putBack ? result : static_cast<OSErr>(kErrBusy);
  }
  return placeholderLeft ? static_cast<OSErr>(kErrBusy) : static_cast<OSErr>(kNoErr);
}

OSErr OSGetFileSize(const FileSpec* spec, uint32_t* size) {
  char path[kPathBufferSize];
  NativeEntry entry;
  if (!OSBuildPath(spec, path) || NativeFindFirst(path, &entry) != FindResult::kFound) {
    return kErrOpFailed;
  }
  if (entry.size >= k4GiB) {
    return kErrTooLarge;
  }
  *size = static_cast<uint32_t>(entry.size);
  return kNoErr;
}

bool OSNextFile() {
  return false;
}
