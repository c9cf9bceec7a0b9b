// ZazIze: the configuration editor of Korvane.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/edit_lock.h"
#include "platform/host.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

// --help and --version: the text on standard output, and 0 unless it could
// not be written (a closed or full output).
int PrintAndEnd(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "zazize: cannot write the text: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// The current directory for a message.
std::string HereForMessage()
{
    std::vector<char> buf(4096);
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "the current directory";
    return Printable(buf.data());
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const CommandLine command = ParseCommandLine(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (command.action) {
        case CommandLine::Action::Help: return PrintAndEnd(HelpText());
        case CommandLine::Action::Version: return PrintAndEnd(VersionText());
        case CommandLine::Action::Wrong:
            std::fprintf(stderr, "zazize: %s\n%.*s", command.problem.c_str(), static_cast<int>(UsageLine().size()),
                         UsageLine().data());
            return 2;
        case CommandLine::Action::Edit: break;
    }

    // With a DIRECTORY, everything happens there: kor.cfg, and the paths
    // typed in the migration.
    if (command.directory && ::chdir(command.directory->c_str()) != 0) {
        const int err = errno;
        std::fprintf(stderr, "zazize: cannot work in directory '%s': %s\n", Printable(*command.directory).c_str(),
                     std::strerror(err));
        return 2;
    }

    // One editor at a time, settled before the terminal is touched. Where no
    // lock can be had at all the program runs without one.
    const EditLock lock(".");
    if (lock.Status() == EditLock::State::Busy) {
        std::string by;
        if (lock.Holder() > 0) by = " by process " + std::to_string(lock.Holder());
        std::fprintf(stderr, "zazize: kor.cfg in %s is already being edited%s\n", HereForMessage().c_str(),
                     by.c_str());
        return 1;
    }

    TerminalHost terminal(command.mouse);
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
