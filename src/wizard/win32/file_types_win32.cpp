// The file-type keys under the classes root: ".ext" with the file type as default value.
#include <windows.h>

#include <cstdio>

#include "wizard/file_types.h"

FileTypeAnswer LookUpPlatformFileType(const char* extension, char* type, int32_t capacity) {
  char keyName[16];
  std::snprintf(keyName, sizeof keyName, ".%s", extension);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return FileTypeAnswer::kUnknown;
  }
  char value[64] = {};
  DWORD size = sizeof value - 1;
  DWORD kind = 0;
  const LONG read =
      RegQueryValueExA(key, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  // Whatever its type, a default value that can be read names the extension's owner.
  if (read != ERROR_SUCCESS) {
    return FileTypeAnswer::kNoDefault;
  }
  value[size < sizeof value ? size : sizeof value - 1] = 0;
  std::snprintf(type, static_cast<size_t>(capacity), "%s", value);
  return FileTypeAnswer::kHasType;
}
