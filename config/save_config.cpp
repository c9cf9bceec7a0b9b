#include "config/config_writer.h"
#include "shell/shell.h"

void SaveConfig()
{
    WriteConfigFile();
    ClosingScreen();
}
