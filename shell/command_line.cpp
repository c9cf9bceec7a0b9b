#include "shell/command_line.h"

#include <utility>

#ifndef ZAZIZE_VERSION
#error "ZAZIZE_VERSION comes from the build: the project's version"
#endif

namespace {

constexpr std::string_view Usage = "Usage: zazize [--help] [--version] [--no-mouse] [[--] DIRECTORY]\n";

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
    "  --no-mouse      leave the mouse to the terminal (the program takes clicks\n"
    "                  and the wheel where the terminal reports them; Shift with a\n"
    "                  drag still selects text in xterm, VTE terminals and PuTTY)\n"
    "  --              no options follow (for a DIRECTORY beginning with '-')\n"
    "\n"
    "Environment:\n"
    "  TERM            the terminal type, looked up in the terminfo database\n"
    "  COLORTERM       truecolor or 24bit: the terminal shows direct colour\n"
    "  ZAZIZE_COLORS   pc (the default): the PC's own 16 VGA colours, exactly\n"
    "                  where the terminal can (direct colour or the 256-colour\n"
    "                  table); terminal: the terminal's own 16 colours (its\n"
    "                  theme); mono: the monochrome rendering\n"
    "  NO_COLOR        set and not empty: mono (a ZAZIZE_COLORS value goes first)\n"
    "  ZAZIZE_MOUSE    off: as --no-mouse; on: take the mouse on any terminal type\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                  the character set: UTF-8 or not\n"
    "\n"
    "Exit status: 0 after the closing screen; 1 when the terminal cannot be\n"
    "used or kor.cfg is already being edited; 2 for a wrong command line or\n"
    "DIRECTORY; the error number after \"Runtime error NNN\".\n"
    "\n"
    "The manual: man zazize\n";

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
    for (const std::string_view arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--help") return CommandLine{CommandLine::Action::Help, {}, {}};
            if (arg == "--version") return CommandLine{CommandLine::Action::Version, {}, {}};
            if (arg == "--no-mouse") {
                c.mouse = false;
                continue;
            }
            if (arg[1] == '-') return Wrong("unknown option '" + Printable(arg) + "'");
            // Short options may be grouped, as with the GNU tools: "-hV" is
            // -h -V, and the first of them decides.
            for (const char letter : arg.substr(1))
                if (letter != 'h' && letter != 'V')
                    return Wrong("unknown option '-" + Printable(std::string_view(&letter, 1)) + "'");
            return CommandLine{arg[1] == 'h' ? CommandLine::Action::Help : CommandLine::Action::Version, {}, {}};
        }
        if (c.directory) return Wrong("one DIRECTORY only: '" + Printable(arg) + "' is a second argument");
        c.directory = std::string(arg);
    }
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
