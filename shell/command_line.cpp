/*
 * Turns the argument list into one CommandLine in a single left-to-right pass, and holds the help
 * and version texts. ParseCommandLine returns at once through Decided for help or version, and
 * through Wrong at the first problem. The checks that depend on the whole line run after the loop.
 * ReadDriveMap reads the same L=DIR form from a ";"-separated text, sharing ParseDriveMapping and
 * MalformedDrive with the --drive option.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <optional>
#include <utility>

#ifndef ZAZIZE_VERSION
#error "ZAZIZE_VERSION comes from the build: the project's version"
#endif

namespace {

// Ends in a line break; UsageLine returns it alone and HelpText puts it before the description.
constexpr std::string_view Usage = "Usage: zazize [OPTION]... [VERB] [[--] DIRECTORY]\n";

constexpr std::string_view Description =
    "Edit kor.cfg, the configuration file of the Korvane file-area manager,\n"
    "in full-screen menus and forms (a terminal of 80x23 or larger).\n"
    "\n"
    "The file edited is kor.cfg in DIRECTORY, or in the current directory when\n"
    "none is given; with a DIRECTORY the program works exactly as if started\n"
    "there, so relative paths typed in the BBBS migration are taken from it.\n"
    "Only one zazize at a time edits a directory's kor.cfg.\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this text and exit\n"
    "  -V, --version   show the version and exit\n"
    "  --drive L=DIR   Korvane's DOS drive L: is the directory DIR on this\n"
    "                  machine, for every DOS path the program opens or searches\n"
    "                  (as c:\\bbbs in the BBBS migration); repeatable\n"
    "  --no-mouse      leave the mouse to the terminal (the program takes clicks\n"
    "                  and the wheel where the terminal reports them; Shift with a\n"
    "                  drag still selects text, and Shift with the middle button\n"
    "                  pastes, in xterm, VTE terminals and PuTTY); pastes stay\n"
    "                  text, never keys, either way\n"
    "  --              no options follow (for a DIRECTORY beginning with '-')\n"
    "\n"
    "Verbs, for scripts: without the screen, each takes kor.cfg as the screen\n"
    "does and never reads standard input. --set and --migrate end with 75\n"
    "while another zazize edits kor.cfg; --print and --check read beside it.\n"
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
    "  --migrate BBBSDIR\n"
    "                  the BBBS migration without its screens: archivers,\n"
    "                  dirfiles and the user file taken over from the BBBS\n"
    "                  installation in BBBSDIR (as typed in its path box: taken\n"
    "                  from DIRECTORY when relative), the counts printed, then\n"
    "                  saved as --set saves\n"
    "  --detailed-exitcodes\n"
    "                  with --set or --migrate: end with 81 rather than 0 when\n"
    "                  kor.cfg already says so and is not written\n"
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
    "                  (inside GNU screen too, where it is left to screen)\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                  the character set: UTF-8, or else the terminal is asked\n"
    "                  whether it decodes UTF-8\n"
    "  ZAZIZE_CHARSET  utf-8: draw in UTF-8 whatever the locale; acs: the\n"
    "                  terminal's line-drawing set and ASCII\n"
    "  ZAZIZE_DRIVES   drive mappings as for --drive, separated by \";\":\n"
    "                  C=/srv/dos/c;D=/srv/dos/d (a --drive wins for its letter)\n"
    "\n"
    "Exit status:\n"
    "  0    the closing screen; a verb done (--check: a save keeps every line;\n"
    "       --set, --migrate: kor.cfg written, or already so and not written)\n"
    "  1    the terminal cannot be used\n"
    "  64   a wrong command line, DIRECTORY or --set LINE\n"
    "  66   --migrate: no external.bbb in BBBSDIR, nothing changed\n"
    "  75   kor.cfg is already being edited\n"
    "  80   --check found lines that a save would drop or change\n"
    "  81   with --detailed-exitcodes: --set or --migrate changed nothing,\n"
    "       kor.cfg already says so and is not written\n"
    "  NNN  the error number after \"Runtime error NNN\" (an operating system\n"
    "       error code, 101 a disk write error, 203 out of memory)\n"
    "\n"
    "The manual: man zazize\n";

// The verbs for scripts.
std::optional<CommandLine::Action> VerbOption(std::string_view arg)
{
    // --migrate is not listed here because it takes a value; ParseCommandLine handles it by
    // itself.
    if (arg == "--print") return CommandLine::Action::Print;
    if (arg == "--check") return CommandLine::Action::Check;
    if (arg == "--set") return CommandLine::Action::Set;
    return std::nullopt;
}

// --help or --version: the rest of the command line does not count.
CommandLine Decided(CommandLine::Action action)
{
    // A fresh CommandLine, so drives, a directory or a verb read before --help or --version are
    // dropped.
    CommandLine c;
    c.action = action;
    return c;
}

CommandLine Wrong(std::string problem)
{
    CommandLine c;
    c.action = CommandLine::Action::Wrong;
    c.problem = std::move(problem);
    return c;
}

constexpr std::string_view DriveOption = "--drive";
constexpr std::string_view MigrateOption = "--migrate";
constexpr std::string_view DetailedOption = "--detailed-exitcodes";

// "L=DIR": one letter, "=", a directory that is not empty.
std::optional<DriveMapping> ParseDriveMapping(std::string_view text)
{
    // The size check comes first so that text[1] exists, and it rejects "C=" with no directory.
    // For example, "c=/x" gives letter 'C' and directory "/x".
    if (text.size() < 3 || text[1] != '=') return std::nullopt;
    const char c = text[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    return DriveMapping{static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c), std::string(text.substr(2))};
}

std::string MalformedDrive(std::string_view text)
{
    return "malformed drive mapping '" + Printable(text) + "' (LETTER=DIRECTORY, as C=/srv/dos/c)";
}

}  // namespace

std::string ReadDriveMap(std::string_view text, std::vector<DriveMapping>& drives)
{
    while (!text.empty()) {
        // Without a ';', find gives npos and min turns that into text.size(), so the rest is one
        // entry. remove_prefix also drops the ';'. "C=/a;;D=/b" yields "C=/a", an empty entry that
        // is skipped, and "D=/b".
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(end < text.size() ? end + 1 : end);
        if (entry.empty()) continue;
        const std::optional<DriveMapping> drive = ParseDriveMapping(entry);
        // Mappings before the malformed entry stay appended to drives.
        if (!drive) return MalformedDrive(entry);
        drives.push_back(*drive);
    }
    return "";
}

CommandLine ParseCommandLine(const std::vector<std::string_view>& args)
{
    CommandLine c;
    // Cleared by "--", after which every argument, even one starting with "-", is taken as the
    // DIRECTORY.
    bool options = true;
    bool setLines = false;  // right after --set: arguments with "=" are LINEs
    bool directoryAfterLines = false;  // the DIRECTORY stood where a LINE could
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A kor.cfg line holds a "=" and never begins with "-" (no key does).
        if (options && setLines && arg.find('=') != std::string_view::npos && !arg.starts_with("-")) {
            c.setLines.emplace_back(arg);
            continue;
        }
        // inLines records that this argument came right after LINEs, for directoryAfterLines
        // below. Clearing setLines means the first argument that is not a LINE ends the list,
        // until another --set.
        const bool inLines = setLines;
        setLines = false;
        // A lone "-" fails the size test and becomes the DIRECTORY.
        if (options && arg.size() > 1 && arg[0] == '-') {
            // Help and version return before later arguments are read, so an unknown option after
            // them is never reported.
            if (arg == "--help") return Decided(CommandLine::Action::Help);
            if (arg == "--version") return Decided(CommandLine::Action::Version);
            if (arg == DriveOption || arg.starts_with("--drive=")) {
                std::string_view value;
                if (arg != DriveOption) {
                    // For "--drive=C=/x" the value starts after "--drive=", giving "C=/x".
                    value = arg.substr(DriveOption.size() + 1);
                } else if (i + 1 < args.size()) {
                    // The next argument is taken as the value whatever it is, even "--" or one
                    // starting with "-".
                    value = args[++i];
                } else {
                    return Wrong("option '--drive' needs a drive mapping LETTER=DIRECTORY");
                }
                const std::optional<DriveMapping> drive = ParseDriveMapping(value);
                if (!drive) return Wrong(MalformedDrive(value));
                c.drives.push_back(*drive);
                continue;
            }
            if (arg == "--no-mouse") {
                c.mouse = false;
                continue;
            }
            if (arg == DetailedOption) {
                c.detailedExitcodes = true;
                continue;
            }
            if (arg == MigrateOption || arg.starts_with("--migrate=")) {
                // Accepted while the action is still Edit or already Migrate; a repeated --migrate
                // replaces bbbsDirectory.
                if (c.action != CommandLine::Action::Edit && c.action != CommandLine::Action::Migrate)
                    return Wrong("one verb at a time: '--migrate' after another");
                if (arg != MigrateOption) {
                    c.bbbsDirectory = std::string(arg.substr(MigrateOption.size() + 1));
                } else if (i + 1 < args.size()) {
                    c.bbbsDirectory = std::string(args[++i]);
                } else {
                    return Wrong("option '--migrate' needs the BBBS directory");
                }
                // "--migrate=" and an empty next argument both leave the directory empty.
                if (c.bbbsDirectory.empty()) return Wrong("option '--migrate' needs the BBBS directory");
                c.action = CommandLine::Action::Migrate;
                continue;
            }
            if (const auto verb = VerbOption(arg)) {
                // The same verb twice is accepted, so a second --set adds more LINEs. A different
                // verb, including one after --migrate, is refused.
                if (c.action != CommandLine::Action::Edit && c.action != *verb)
                    return Wrong("one verb at a time: '" + Printable(arg) + "' after another");
                c.action = *verb;
                setLines = *verb == CommandLine::Action::Set;
                continue;
            }
            // Any long option not matched above is refused; a single dash goes on to the grouped
            // letters.
            if (arg[1] == '-') return Wrong("unknown option '" + Printable(arg) + "'");
            // Short options may be grouped, as with the GNU tools: "-hV" is
            // -h -V, and the first of them decides.
            for (const char letter : arg.substr(1))
                if (letter != 'h' && letter != 'V')
                    return Wrong("unknown option '-" + Printable(std::string_view(&letter, 1)) + "'");
            // Only reached once every letter is h or V. The first letter decides, so "-Vh" gives
            // Version, while "-hx" was refused in the loop.
            return Decided(arg[1] == 'h' ? CommandLine::Action::Help : CommandLine::Action::Version);
        }
        // Taking "--set a=1 foo bar" as the example: foo became the DIRECTORY right after the
        // LINEs, so when bar arrives the message names foo as a LINE with no "=".
        if (c.directory && directoryAfterLines && arg.find('=') == std::string_view::npos)
            return Wrong("--set '" + Printable(*c.directory) +
                         "': not a LINE (no \"=\"): a LINE is a key, \"=\" and a value, such as tempdir=/var/kor/tmp");
        // An argument holding "=" outside a LINE list also ends here once a DIRECTORY is set.
        if (c.directory) return Wrong("one DIRECTORY only: '" + Printable(arg) + "' is a second argument");
        // A DIRECTORY taken elsewhere, or one after "--", leaves this false, and a second argument
        // gets the plain message.
        directoryAfterLines = inLines;
        c.directory = std::string(arg);
    }
    // Checked after the loop because options may come in any order: "--detailed-exitcodes --set
    // a=1" is accepted.
    if (c.detailedExitcodes && c.action != CommandLine::Action::Set && c.action != CommandLine::Action::Migrate)
        return Wrong("'--detailed-exitcodes' goes with --set or --migrate");
    // Covers "--set" alone and "--set" followed only by a DIRECTORY.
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
    // The usage line, an empty line, then the description.
    return std::string(Usage) + "\n" + std::string(Description);
}

std::string VersionText()
{
    // Adding ZAZIZE_VERSION to a std::string needs the macro to expand to a string, such as a
    // string literal; the #error above stops the build when it is not defined.
    return std::string("zazize ") + ZAZIZE_VERSION + "\n";
}
