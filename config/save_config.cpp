/*
 * Runs the save; a failure raised as RuntimeErrorExit is told and returns instead of reaching
 * ClosingScreen.
 */
#include "config/config_writer.h"
#include "platform/program_exit.h"
#include "shell/save_notices.h"
#include "shell/shell.h"

void SaveConfig()
{
    try {
        WriteConfigFile();
    } catch (const RuntimeErrorExit& failed) {
        TellSaveFailed(failed.code);
        return;
    }
    ClosingScreen();
}
