// Start-up's reading of the settings (services/settings.h holds the store and the values).
#pragma once

// Sets the welcome flag and, when the setting is there, the default binding key.
void ReadSettings();
