// ZazIze: the configuration editor of Korvane.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_writer.h"
#include "platform/dos_files.h"
#include "platform/edit_lock.h"
#include "platform/host.h"
#include "platform/program_exit.h"
#include "platform/temp_file.h"
#include "platform/terminal.h"
#include "shell/command_line.h"
#include "shell/shell.h"
#include "shell/verbs.h"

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

// A verb's output: standard error first (what a save drops is told before
// the file is written), then standard output, whole. An output that cannot
// be written ends with the run-time error exit's number for it.
int EndVerb(const VerbResult& r)
{
    if (!r.err.empty()) std::fputs(r.err.c_str(), stderr);
    if (!r.out.empty() && std::fwrite(r.out.data(), 1, r.out.size(), stdout) != r.out.size()) {
        const int err = errno;
        std::fprintf(stderr, "zazize: cannot write to standard output: %s\n", std::strerror(err));
        return err == ENOSPC ? ErrDiskFull : (err != 0 ? err : ErrDiskFull);
    }
    if (std::fflush(stdout) != 0) {
        const int err = errno;
        std::fprintf(stderr, "zazize: cannot write to standard output: %s\n", std::strerror(err));
        return err == ENOSPC ? ErrDiskFull : (err != 0 ? err : ErrDiskFull);
    }
    return r.status;
}

// The current directory; empty when it cannot be found out.
std::string Here()
{
    std::vector<char> buf(4096);
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "";
    return buf.data();
}

// The current directory for a message.
std::string HereForMessage()
{
    const std::string here = Here();
    return here.empty() ? "the current directory" : Printable(here);
}

// A wrong command line: the message and the usage line on standard error.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "zazize: %s\n%.*s", problem.c_str(), static_cast<int>(UsageLine().size()),
                 UsageLine().data());
    return ExitStatus::Usage;
}

// The DOS drives of ZAZIZE_DRIVES and then of the --drive options (the later
// wins for its letter), each directory taken from where the program was
// started. "" when they are set, else the problem.
std::string SetDriveMap(const std::vector<DriveMapping>& options)
{
    std::vector<DriveMapping> drives;
    if (const char* env = std::getenv("ZAZIZE_DRIVES")) {
        const std::string problem = ReadDriveMap(env, drives);
        if (!problem.empty()) return "ZAZIZE_DRIVES: " + problem;
    }
    drives.insert(drives.end(), options.begin(), options.end());
    const std::string here = Here();
    for (const DriveMapping& d : drives)
        MapDrive(d.letter, d.directory.front() == '/' || here.empty() ? d.directory : here + "/" + d.directory);
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const CommandLine command = ParseCommandLine(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (command.action) {
        case CommandLine::Action::Help: return PrintAndEnd(HelpText());
        case CommandLine::Action::Version: return PrintAndEnd(VersionText());
        case CommandLine::Action::Wrong: return UsageError(command.problem);
        case CommandLine::Action::Edit:
        case CommandLine::Action::Print:
        case CommandLine::Action::Check:
        case CommandLine::Action::Set:
        case CommandLine::Action::Migrate: break;
    }
    if (const std::string problem = SetDriveMap(command.drives); !problem.empty()) return UsageError(problem);

    // With a DIRECTORY, everything happens there: kor.cfg, and the paths
    // typed in the migration.
    if (command.directory && ::chdir(command.directory->c_str()) != 0) {
        const int err = errno;
        std::fprintf(stderr, "zazize: cannot work in directory '%s': %s\n", Printable(*command.directory).c_str(),
                     std::strerror(err));
        return ExitStatus::Usage;
    }

    // The verbs for scripts: no terminal, no standard input.
    if (command.action != CommandLine::Action::Edit) {
        const Verb verb = command.action == CommandLine::Action::Print   ? Verb::Print
                          : command.action == CommandLine::Action::Check ? Verb::Check
                          : command.action == CommandLine::Action::Set   ? Verb::Set
                                                                         : Verb::Migrate;
        // A verb killed while it saves leaves no new kor.cfg half-written.
        RemoveTempFileOnEndingSignals();
        // --check tells each finding as it reads: standard output takes them
        // one by one, and a failed write is noticed at the end.
        int outError = 0;
        const OutputSink writeOut = [&outError](std::string_view text) {
            if (outError == 0 && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
                outError = errno != 0 ? errno : ErrDiskFull;
        };
        const VerbResult result =
            RunVerb(verb, command.setLines, command.bbbsDirectory, command.detailedExitcodes, writeOut);
        if (outError != 0) {
            if (!result.err.empty()) std::fputs(result.err.c_str(), stderr);
            std::fprintf(stderr, "zazize: cannot write to standard output: %s\n", std::strerror(outError));
            return outError == ENOSPC ? ErrDiskFull : outError;
        }
        return EndVerb(result);
    }

    // One editor at a time, settled before the terminal is touched: on the
    // kor.cfg that a save would write, however it is reached. Where no lock
    // can be had at all the program runs without one.
    int linkError = 0;
    const std::string target = ConfigTargetPath(linkError);
    const EditLock lock(target);
    if (lock.Status() == EditLock::State::Busy) {
        std::string by;
        if (lock.Holder() > 0) by = " by process " + std::to_string(lock.Holder());
        std::fprintf(stderr, "zazize: kor.cfg in %s is already being edited%s\n", HereForMessage().c_str(),
                     by.c_str());
        return ExitStatus::Busy;
    }
    // No other save can be running now: what killed ones left goes.
    if (lock.Status() == EditLock::State::Held) RemoveLeftoverSaves(target);

    TerminalHost terminal(command.mouse);
    if (!terminal.Ready()) {
        std::fprintf(stderr, "zazize: %s\n", terminal.Problem().c_str());
        return ExitStatus::TerminalUnusable;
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
