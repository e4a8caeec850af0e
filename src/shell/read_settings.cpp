#include "shell/read_settings.h"

#include <cstring>

#include "services/settings.h"
#include "services/shell_state.h"
#include "solution/solution_state.h"

void ReadSettings() {
  Shell().welcome = 1;
  SettingValue value;
  if (!ReadSettingValue("ShowWelcome", &value)) {
    return;
  }
  if (value.kind == SettingKind::kDword) {
    Shell().welcome = static_cast<uint8_t>(value.dword & 0xFF);  // only the lowest byte counts
  }
  // A team may set its own default key; without the setting the key of IDS_DEFAULT_BINDING_KEY
  // stays.
  SettingValue key;
  if (ReadSettingValue("DefaultBindingKey", &key) && key.kind == SettingKind::kString) {
    StoreCountedField(Solution().bindingKey, 31, reinterpret_cast<const uint8_t*>(key.text),
                      static_cast<int32_t>(std::strlen(key.text)), true);
  }
}
