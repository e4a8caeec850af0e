#include <windows.h>

#include "fslayer/fault_plan.h"
#include "log/exclusive_create.h"

int32_t CreateFileExclusively(const char* path) {
  int planned = 0;
  if (FaultDue(FaultKind::kCreate, &planned)) {
    return planned;
  }
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int32_t>(error) : -1;
  }
  CloseHandle(file);
  return 0;
}
