/*
 * Keeps settings as text lines, name=dword:value or name=sz:value, appended to one file below
 * XDG_CONFIG_HOME, which must be set before any call.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "raw_settings.h"

namespace {

std::filesystem::path SettingsFile() {
  const std::filesystem::path folder =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "quillbase-zuzararur";
  std::filesystem::create_directories(folder);
  return folder / "6.0.conf";
}

}  // namespace

void WriteRawDwordSetting(const char* name, uint32_t value) {
  std::ofstream(SettingsFile(), std::ios::app) << name << "=dword:" << value << "\n";
}

void WriteRawStringSetting(const char* name, const char* value) {
  std::ofstream(SettingsFile(), std::ios::app) << name << "=sz:" << value << "\n";
}

void ClearRawSettings() {
  // With an error code given, remove reports a failure there instead of throwing.
  std::error_code ignored;
  std::filesystem::remove(SettingsFile(), ignored);
}
