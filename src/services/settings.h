// The tool's settings: the Windows program keeps them under the current user's
// "Software\Quillbase\Quillbase Zuzararur\6.0" registry key; the native build in a small
// file in the user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config), with the
// same value names, types and defaults. Values:
//   "ShowWelcome"        DWORD, default 1: lowest byte 0 skips the welcome page
//   "DefaultBindingKey"  string, default IDS_DEFAULT_BINDING_KEY: the binding key a new
//                        solution starts with
#pragma once

#include <cstdint>

enum class SettingKind : uint8_t { kMissing, kDword, kString, kOther };

struct SettingValue {
  SettingKind kind = SettingKind::kMissing;
  uint32_t dword = 0;
  char text[256] = {};  // NUL-terminated, cut at 255
};

// Reads one value, creating the empty settings place on first use; false when the place
// cannot be opened or created. The value's kind is kMissing when it is absent.
[[nodiscard]] bool ReadSettingValue(const char* name, SettingValue* value);
[[nodiscard]] bool WriteSettingDword(const char* name, uint32_t value);
