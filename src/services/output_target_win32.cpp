#include <windows.h>

#include <cstdio>
#include <cstring>

#include "services/file_identity.h"
#include "services/output_target.h"

namespace {

// The standard handle whose file `path` reaches, or null.
HANDLE StandardStreamAt(const char* path) {
  FileIdentity target;
  if (!GetFileIdentity(path, &target)) {
    return nullptr;
  }
  constexpr int kStreams[] = {1, 2};
  for (const int stream : kStreams) {
    FileIdentity identity;
    if (GetStandardStreamIdentity(stream, &identity) && identity == target) {
      return GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    }
  }
  return nullptr;
}

int32_t LastError() {
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<int32_t>(error) : static_cast<int32_t>(ERROR_GEN_FAILURE);
}

}  // namespace

int32_t OpenOutputTarget(const char* path, OutputTarget* target) {
  target->handle = kInvalidHandle;
  if (HANDLE stream = StandardStreamAt(path); stream != nullptr) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), stream, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return LastError();
    }
    target->handle = reinterpret_cast<OSHandle>(copy);
    target->kind = OutputTargetKind::kStandardStream;
    return 0;
  }
  // Opened, not created anew: OPEN_ALWAYS keeps an existing file (and what links to it).
  // Others may read it while it is written, as the file layer's files; nobody else writes.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const int32_t error = LastError();
    return error == ERROR_SHARING_VIOLATION ? kOutputTargetHeld : error;
  }
  if (GetFileType(file) == FILE_TYPE_DISK) {
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !SetEndOfFile(file)) {
      const int32_t error = LastError();
      CloseHandle(file);
      return error;
    }
    target->kind = OutputTargetKind::kPlainFile;
  } else {
    target->kind = OutputTargetKind::kDeviceOrPipe;
  }
  target->handle = reinterpret_cast<OSHandle>(file);
  return 0;
}

void DescribeSystemError(int32_t error, char* text, size_t size) {
  if (error == kOutputTargetHeld) {
    std::snprintf(text, size, "another program holds it open (another run of the tool?)");
    return;
  }
  char message[256] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), 0, message, sizeof message, nullptr);
  size_t used = length;
  // The system's text ends in a full stop and a line break; a message goes on after it.
  while (used > 0 && (message[used - 1] == '\r' || message[used - 1] == '\n' ||
                      message[used - 1] == '.' || message[used - 1] == ' ')) {
    --used;
  }
  message[used] = 0;
  if (used == 0) {
    std::snprintf(text, size, "system error %ld", static_cast<long>(error));
  } else {
    std::snprintf(text, size, "%s", message);
  }
}
