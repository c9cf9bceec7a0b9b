/*
 * Holds the one Settings value and puts its presets back, globals first.
 */
#include "config/settings.h"

SettingsRecord Settings;

void ResetSettings()
{
    static_cast<GlobalSettings&>(Settings) = GlobalSettings{};
    Settings.DirFiles.Clear();
    Settings.FileTypes.Clear();
    Settings.NukeMethods.Clear();
}
