// Opening existing files. The path is built from the spec, shortcuts are followed, and the
// drive is checked before the platform is asked; every failure becomes one result code.
#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"
#include "fslayer/layer_state.h"
#include "fslayer/native.h"
#include "fslayer/paths.h"
#include "fslayer/system_failure.h"

namespace {

// The fixed name of the writability test on removable media ("foo" and 21564 form
// foo543C.TMP), so that a test that is cut short leaves one known file behind, not many.
constexpr char kProbePrefix[] = "foo";
constexpr unsigned kProbeUnique = 21564;

// A removable medium counts as writable when a probe file can be created and deleted in
// the file's directory.
bool RemovableMediumWritable(const char* path) {
  char directory[kPathBufferSize];
  std::strcpy(directory, path);
  char* separator = std::strrchr(directory, kPathSeparator);
  if (separator == nullptr) {
    return false;
  }
  separator[1] = 0;
  char probePath[kPathBufferSize];
  FileSpec probe;
  if (!NativeTempFileName(directory, kProbePrefix, kProbeUnique, probePath) ||
      !OSSpecOfPath(probePath, &probe) || OSCreate(&probe, kCreateTemporary) != kNoErr) {
    return false;
  }
  (void)OSDelete(&probe);  // a probe left behind does not change the answer
  return true;
}

OSErr MapOpenError(NativeError error, const char* path, FileSpec* spec) {
  switch (error) {
    case NativeError::kPathNotFound:
      return kErrDirNotFound;
    case NativeError::kAccessDenied:
      return kErrLocked;
    case NativeError::kSharingViolation:
      // The file is there, only busy: the caller learns which file it was.
      (void)OSFindFileSpec(path, spec);  // a busy file is there to find
      return kErrBusy;
    default:
      return kErrNotFound;
  }
}

}  // namespace

DriveKind OSDriveKind(const char* path) {
  const auto& imposed = LayerState().imposedDriveKind;
  return imposed ? *imposed : NativeDriveKind(path);
}

OSErr OSAsyncOpen(FileSpec* spec, OSHandle* handle, uint8_t mode, uint8_t* outByte) {
  char built[kPathBufferSize];
  if (!OSBuildPath(spec, built)) {
    return kErrBadName;
  }
  char path[kPathBufferSize];
  (void)FollowShortcutChain(OSSupportWindow(), built, path,
                            false);  // no shortcut: `path` is the path built
  *handle = kInvalidHandle;

  const FailedOperation opening =
      mode == kOpenReadWrite ? FailedOperation::kOpenForWriting : FailedOperation::kOpenForReading;
  // The search's own refusal (an input/output error, a loop of links) is kept with the code,
  // which can only say "not found"; a search that found nothing leaves no error to blame.
  ResetSystemError();
  NativeEntry entry;
  switch (NativeFindFirst(path, &entry)) {
    case FindResult::kFound:
      break;
    // A missing folder is told apart from a missing file in the same folder, as the
    // platform's own open tells them apart.
    case FindResult::kDirectoryNotFound:
      OSNoteFailure(opening, path);
      return kErrDirNotFound;
    case FindResult::kNotFound:
      OSNoteFailure(opening, path);
      return kErrNotFound;
  }

  NativeError error = NativeError::kNone;
  ResetSystemError();
  if (mode == kOpenReadWrite) {
    const DriveKind kind = OSDriveKind(path);
    if (kind == DriveKind::kCdRom ||
        (kind == DriveKind::kRemovable && !RemovableMediumWritable(path))) {
      error = NativeError::kAccessDenied;
    }
  }
  if (error == NativeError::kNone) {
    error = NativeOpenExisting(path, mode, handle);
  }
  if (error != NativeError::kNone) {
    OSNoteFailure(opening, path);
    *handle = kInvalidHandle;
    return MapOpenError(error, path, spec);
  }
  NoteOpenedHandle(*handle, path);
  if (outByte != nullptr) {
    *outByte = 0;
  }
  (void)OSFindFileSpec(path, spec);  // the file was just opened: it is there to find
  return kNoErr;
}

OSErr OSOpen(FileSpec* spec, OSHandle* handle, uint8_t mode) {
  return OSAsyncOpen(spec, handle, mode, nullptr);
}

OSErr OSSpecialOpen(FileSpec* spec, OSHandle* handle) {
  return OSAsyncOpen(spec, handle, kOpenShared, nullptr);
}
