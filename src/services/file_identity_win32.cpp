#include <windows.h>

#include "services/file_identity.h"

namespace {

bool IdentityOfHandle(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  // Consoles, pipes and the NUL device have no file information: no identity.
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
      !GetFileInformationByHandle(handle, &information)) {
    return false;
  }
  identity->volume = information.dwVolumeSerialNumber;
  identity->file =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

}  // namespace

bool GetFileIdentity(const char* path, FileIdentity* identity) {
  if (path == nullptr || path[0] == 0) {
    return false;
  }
  // No access is asked for, only the file's information, and every sharing is allowed, so
  // that a file another program holds still answers; a folder opens with backup semantics.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = IdentityOfHandle(handle, identity);
  CloseHandle(handle);
  return known;
}

bool GetStandardStreamIdentity(int stream, FileIdentity* identity) {
  const DWORD which = stream == 1 ? STD_OUTPUT_HANDLE : stream == 2 ? STD_ERROR_HANDLE : 0;
  return which != 0 && IdentityOfHandle(GetStdHandle(which), identity);
}

// Windows compares names without regard to case.
bool SameFullPathText(const char* first, const char* second) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, first, -1, second, -1) == CSTR_EQUAL;
}
