/*
 * Keeps the settings as values of one registry key, which each call opens and closes again.
 * Reading gives false only when the key cannot be opened; a missing or unusable value is told by
 * its kind instead.
 */
#include <windows.h>

#include <cstring>

#include "services/settings.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Quillbase\\Quillbase Zuzararur\\6.0";

// Opened with RegCreateKeyExA, so a first start makes the empty key.
bool OpenSettingsKey(REGSAM access, HKEY* key) {
  return RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, access, nullptr, key,
                         nullptr) == ERROR_SUCCESS;
}

}  // namespace

bool ReadSettingValue(const char* name, SettingValue* value) {
  *value = SettingValue{};
  HKEY key = nullptr;
  if (!OpenSettingsKey(KEY_READ, &key)) {
    return false;
  }
  BYTE data[sizeof value->text] = {};
  DWORD type = 0;
  // One byte is held back, because a registry string may be stored without its zero byte and needs
  // room for one.
  DWORD size = sizeof data - 1;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, data, &size);
  // Closed before the result is examined, so that none of the returns below leaks the key.
  RegCloseKey(key);
  // The kind is still kMissing from the reset at the top.
  if (result == ERROR_FILE_NOT_FOUND) {
    return true;
  }
  if (result != ERROR_SUCCESS) {
    value->kind = SettingKind::kOther;  // too long for us, or unreadable
    return true;
  }
  // A REG_DWORD of any other size falls through to kOther.
  if (type == REG_DWORD && size == 4) {
    value->kind = SettingKind::kDword;
    std::memcpy(&value->dword, data, 4);
  } else if (type == REG_SZ) {
    value->kind = SettingKind::kString;
    data[size < sizeof data ? size : sizeof data - 1] = 0;
    std::memcpy(value->text, data, sizeof value->text - 1);
    value->text[sizeof value->text - 1] = 0;
  } else {
    value->kind = SettingKind::kOther;
  }
  return true;
}

bool WriteSettingDword(const char* name, uint32_t value) {
  HKEY key = nullptr;
  if (!OpenSettingsKey(KEY_WRITE, &key)) {
    return false;
  }
  const DWORD data = value;
  const LONG result =
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}
