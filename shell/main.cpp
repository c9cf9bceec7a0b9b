// ZazIze: the configuration editor of Korvane.
#include <clocale>
#include <cstdio>
#include <new>

#include "platform/host.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"
#include "shell/shell.h"

int main()
{
    std::setlocale(LC_ALL, "");
    TerminalHost terminal;
    if (!terminal.Ready()) {
        std::fprintf(stderr, "zazize: %s\n", terminal.Problem().c_str());
        return 1;
    }
    InstallHost(&terminal);
    try {
        RunZazIze();
    } catch (const ProgramEnd& end) {
        terminal.Finish(/*keep_console_text=*/true);
        return end.code;
    } catch (const RuntimeErrorExit& error) {
        terminal.Finish(false);
        std::fputs(RuntimeErrorLine(error).c_str(), stdout);
        return error.code;
    } catch (const std::bad_alloc&) {
        terminal.Finish(false);
        std::fputs(RuntimeErrorLine(RuntimeErrorExit{ErrOutOfMemory, 0, 0}).c_str(), stdout);
        return ErrOutOfMemory;
    }
    return 0;
}
