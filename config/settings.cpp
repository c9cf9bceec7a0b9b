#include "config/settings.h"

SettingsRecord Settings;

void ResetSettings()
{
    Settings = SettingsRecord{};
}
