// The forms behind main-menu entries 1 to 3.
#pragma once

// " Global options ": the ten global options, edited field by field.
void GlobalOptions();
// " Global toggles ": the nine global switches.
void GlobalToggles();
// " LogLevel toggles ": the eleven log-level flags.
void LogLevelToggles();
