#include <windows.h>

#include <cstring>

#include "services/program_folder.h"

bool PlatformProgramPath(char path[kPathBufferSize]) {
  const DWORD length = GetModuleFileNameA(nullptr, path, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool PlatformCurrentDirectory(char path[kPathBufferSize]) {
  const DWORD length = GetCurrentDirectoryA(kPathBufferSize, path);
  if (length == 0 || length >= kPathBufferSize) {
    path[0] = 0;
    return false;
  }
  return true;
}

long PlatformProcessId() {
  return static_cast<long>(GetCurrentProcessId());
}

bool PlatformCreateAndRemoveFile(const char* path) {
  // Removed by the system when closed, so that not even a crash leaves the probe behind.
  HANDLE file = CreateFileA(path, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  return CloseHandle(file) != 0;
}

bool PlatformUserToolFolder(char folder[kPathBufferSize]) {
  static const char kName[] = "Quillbase Zuzararur\\";
  folder[0] = 0;
  DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", folder, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) {
    length = GetTempPathA(kPathBufferSize, folder);  // ends with a separator
    if (length == 0 || length >= kPathBufferSize) {
      folder[0] = 0;
      return false;
    }
  }
  if (folder[length - 1] != '\\' && folder[length - 1] != '/') {
    folder[length++] = '\\';
  }
  if (length + sizeof kName > kPathBufferSize) {
    folder[0] = 0;
    return false;
  }
  std::memcpy(folder + length, kName, sizeof kName);
  if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    folder[0] = 0;
    return false;
  }
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    folder[0] = 0;
    return false;
  }
  return true;
}
