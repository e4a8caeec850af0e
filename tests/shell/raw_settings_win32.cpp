/*
 * Writes typed values under one key of the current user's registry, creating the key when needed;
 * a failure is not reported to the caller.
 */
#include <windows.h>

#include <cstring>

#include "raw_settings.h"

namespace {

constexpr const char* kKey = "Software\\Quillbase\\Quillbase Zuzararur\\6.0";

void SetValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
}

}  // namespace

void WriteRawDwordSetting(const char* name, uint32_t value) {
  const DWORD data = value;
  SetValue(name, REG_DWORD, &data, sizeof data);
}

void WriteRawStringSetting(const char* name, const char* value) {
  // The size of a REG_SZ value counts the terminating null: "abc" is stored with 4 bytes.
  SetValue(name, REG_SZ, value, static_cast<DWORD>(std::strlen(value) + 1));
}

void ClearRawSettings() {
  RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
}
