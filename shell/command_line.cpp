#include "shell/command_line.h"

#include <utility>

#ifndef ZAZIZE_VERSION
#error "ZAZIZE_VERSION comes from the build: the project's version"
#endif

namespace {

constexpr std::string_view Usage = "Usage: zazize [--help] [--version] [VERB] [[--] DIRECTORY]\n";

constexpr std::string_view Description =
    "Edit kor.cfg, the configuration file of the Korvane file-area manager,\n"
    "in full-screen menus and forms (an 80x25 terminal or larger).\n"
    "\n"
    "The file edited is kor.cfg in DIRECTORY, or in the current directory when\n"
    "none is given; with a DIRECTORY the program works exactly as if started\n"
    "there, so relative paths typed in the BBBS migration are taken from it.\n"
    "Only one zazize at a time edits a directory's kor.cfg.\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this text and exit\n"
    "  -V, --version   show the version and exit\n"
    "  --              no options follow (for a DIRECTORY beginning with '-')\n"
    "\n"
    "Verbs, for scripts: without the screen, each takes kor.cfg as the screen\n"
    "does (one at a time) and never reads standard input.\n"
    "  --print         write to standard output what \"Exit (Save)\" would write\n"
    "                  to kor.cfg now (the presets' file without one); nothing\n"
    "                  is written to disk\n"
    "  --check         list each line of kor.cfg that a save would drop or\n"
    "                  change, as kor.cfg:LINE: what happens to it\n"
    "  --set LINE...   apply kor.cfg lines such as tempdir=/var/kor/tmp as if\n"
    "                  they stood at the end of kor.cfg, then save it as\n"
    "                  \"Exit (Save)\" does; a LINE that would be dropped or cut\n"
    "                  is refused and nothing is written. A dirfile, a\n"
    "                  .define or a nuke_name LINE names its entry: one already\n"
    "                  there is used, not added twice\n"
    "\n"
    "Environment:\n"
    "  TERM            the terminal type, looked up in the terminfo database\n"
    "  COLORTERM       truecolor or 24bit: the terminal shows direct colour\n"
    "  ZAZIZE_COLORS   pc (the default): the PC's own 16 VGA colours, exactly\n"
    "                  where the terminal can (direct colour or the 256-colour\n"
    "                  table); terminal: the terminal's own 16 colours (its\n"
    "                  theme); mono: the monochrome rendering\n"
    "  NO_COLOR        set and not empty: mono (a ZAZIZE_COLORS value goes first)\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                  the character set: UTF-8 or not\n"
    "\n"
    "Exit status:\n"
    "  0    the closing screen; a verb done (--check: a save keeps every line)\n"
    "  1    the terminal cannot be used\n"
    "  64   a wrong command line, DIRECTORY or --set LINE\n"
    "  75   kor.cfg is already being edited\n"
    "  80   --check found lines that a save would drop or change\n"
    "  81   --set changed nothing: kor.cfg already says so, and is not written\n"
    "  NNN  the error number after \"Runtime error NNN\" (an operating system\n"
    "       error code, 101 a disk write error, 203 out of memory)\n"
    "\n"
    "The manual: man zazize\n";

// The verbs for scripts.
std::optional<CommandLine::Action> VerbOption(std::string_view arg)
{
    if (arg == "--print") return CommandLine::Action::Print;
    if (arg == "--check") return CommandLine::Action::Check;
    if (arg == "--set") return CommandLine::Action::Set;
    return std::nullopt;
}

CommandLine Wrong(std::string problem)
{
    CommandLine c;
    c.action = CommandLine::Action::Wrong;
    c.problem = std::move(problem);
    return c;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    CommandLine c;
    bool options = true;
    bool setLines = false;  // right after --set: arguments with "=" are LINEs
    for (const std::string_view arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && setLines && arg.find('=') != std::string_view::npos) {
            c.setLines.emplace_back(arg);
            continue;
        }
        setLines = false;
        if (options && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--help" || arg == "-h") return CommandLine{CommandLine::Action::Help, {}, {}, {}};
            if (arg == "--version" || arg == "-V") return CommandLine{CommandLine::Action::Version, {}, {}, {}};
            if (const auto verb = VerbOption(arg)) {
                if (c.action != CommandLine::Action::Edit && c.action != *verb)
                    return Wrong("one verb at a time: '" + Printable(arg) + "' after another");
                c.action = *verb;
                setLines = *verb == CommandLine::Action::Set;
                continue;
            }
            return Wrong("unknown option '" + Printable(arg) + "'");
        }
        if (c.directory) return Wrong("one DIRECTORY only: '" + Printable(arg) + "' is a second argument");
        c.directory = std::string(arg);
    }
    if (c.action == CommandLine::Action::Set && c.setLines.empty())
        return Wrong("--set needs at least one LINE, such as tempdir=/var/kor/tmp");
    return c;
}

std::string_view UsageLine()
{
    return Usage;
}

std::string HelpText()
{
    return std::string(Usage) + "\n" + std::string(Description);
}

std::string VersionText()
{
    return std::string("zazize ") + ZAZIZE_VERSION + "\n";
}

std::string Printable(std::string_view name)
{
    std::string out(name);
    for (char& ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) ch = '?';
    }
    return out;
}
