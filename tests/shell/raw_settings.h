// Stores settings values the way the platform keeps them, bypassing the tool, so that tests
// can give it values of any type. The native build's file lives under the test's own
// XDG_CONFIG_HOME; the Windows build's key is in the test run's own Wine prefix.
#pragma once

#include <cstdint>

void WriteRawDwordSetting(const char* name, uint32_t value);
void WriteRawStringSetting(const char* name, const char* value);
void ClearRawSettings();
