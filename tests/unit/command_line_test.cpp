// The command line: options, the directory argument and the texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

namespace {

using Action = CommandLine::Action;

// One row of the table below: the arguments after the program name, and the action, directory and
// problem text ParseCommandLine must give for them; an empty problem means the parse is expected
// to succeed.
struct Case {
    std::vector<std::string_view> args;
    Action action;
    const char* directory;  // nullptr: none
    const char* problem;
};

}  // namespace

// Arguments are read left to right and --help or --version decides at once, so an unknown option
// after it is never reached while one before it is reported. A Help or Version result carries no
// directory, even one given before it, as the "dir" then --version row shows. "--" ends the
// options, so what follows it is the DIRECTORY, and a second non-option argument is refused by
// name. Repeating one verb is accepted, but two different verbs are not.
TEST(CommandLine, OptionsAndTheDirectoryLeftToRight)
{
    // In a group such as -hV the first letter decides, and -hx fails on 'x'. A control byte in a
    // refused option is shown escaped, as '-\x1b'. "--set kor" fails because "kor" has no "=" and
    // so is no LINE.
    const Case cases[] = {
        {{}, Action::Edit, nullptr, ""},
        {{"kor"}, Action::Edit, "kor", ""},
        {{"/srv/bbs/kor"}, Action::Edit, "/srv/bbs/kor", ""},
        {{""}, Action::Edit, "", ""},  // given, and refused later as no directory
        {{"-"}, Action::Edit, "-", ""},
        {{"--", "-d"}, Action::Edit, "-d", ""},
        {{"--", "--help"}, Action::Edit, "--help", ""},
        {{"--"}, Action::Edit, nullptr, ""},
        {{"dir", "--", "--"}, Action::Wrong, nullptr, "one DIRECTORY only: '--' is a second argument"},
        {{"--help"}, Action::Help, nullptr, ""},
        {{"-h"}, Action::Help, nullptr, ""},
        {{"--version"}, Action::Version, nullptr, ""},
        {{"-V"}, Action::Version, nullptr, ""},
        {{"dir", "--version"}, Action::Version, nullptr, ""},
        {{"--help", "--bogus"}, Action::Help, nullptr, ""},  // decided at once
        {{"--bogus", "--help"}, Action::Wrong, nullptr, "unknown option '--bogus'"},
        {{"-x"}, Action::Wrong, nullptr, "unknown option '-x'"},
        {{"--help=yes"}, Action::Wrong, nullptr, "unknown option '--help=yes'"},
        {{"-hV"}, Action::Help, nullptr, ""},  // grouped short options: the first decides
        {{"-Vh"}, Action::Version, nullptr, ""},
        {{"-hx"}, Action::Wrong, nullptr, "unknown option '-x'"},
        {{"-h\x1b"}, Action::Wrong, nullptr, "unknown option '-\\x1b'"},
        {{"a", "b"}, Action::Wrong, nullptr, "one DIRECTORY only: 'b' is a second argument"},
        {{"a", "-q"}, Action::Wrong, nullptr, "unknown option '-q'"},
        {{"--\x1b[2J"}, Action::Wrong, nullptr, "unknown option '--\\x1b[2J'"},
        {{"--print"}, Action::Print, nullptr, ""},
        {{"--check", "kor"}, Action::Check, "kor", ""},
        {{"kor", "--check"}, Action::Check, "kor", ""},
        {{"--print", "--print"}, Action::Print, nullptr, ""},
        {{"--print", "--check"}, Action::Wrong, nullptr, "one verb at a time: '--check' after another"},
        {{"--set"}, Action::Wrong, nullptr, "--set needs at least one LINE, such as tempdir=/var/kor/tmp"},
        {{"--set", "kor"}, Action::Wrong, nullptr, "--set needs at least one LINE, such as tempdir=/var/kor/tmp"},
        {{"--set", "--check"}, Action::Wrong, nullptr, "one verb at a time: '--check' after another"},
        {{"--check", "--set", "a=b"}, Action::Wrong, nullptr, "one verb at a time: '--set' after another"},
    };
    // Each row is parsed on its own, with no state carried from the row before.
    for (const Case& c : cases) {
        std::string shown;
        // The brackets make empty and space-only arguments visible in a failure message: {"--",
        // "-d"} shows as [--][-d], and {""} shows as [].
        for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, c.action) << shown;
        // value_or maps an absent directory to "(none)", so absence and the directory "" stay
        // different: the {""} row expects "" and the {"--"} row expects "(none)".
        EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)") << shown;
        EXPECT_EQ(got.problem, c.problem) << shown;
    }
}

// --drive L=DIR, as often as wanted, in its order; a malformed mapping is
// a usage error that names it.
TEST(CommandLine, DriveMappings)
{
    using D = std::vector<DriveMapping>;
    // Like Case, but with the drive list expected for an Edit result.
    const struct {
        std::vector<std::string_view> args;
        Action action;
        D drives;
        const char* directory;
        std::string problem;
    } cases[] = {
        {{"--drive", "C=/srv/dos/c"}, Action::Edit, {{'C', "/srv/dos/c"}}, nullptr, ""},
        {{"--drive", "c=/srv/dos/c", "kor", "--drive=D=rel/d"},
         Action::Edit, {{'C', "/srv/dos/c"}, {'D', "rel/d"}}, "kor", ""},
        {{"--drive", "C=/a", "--drive", "c=/b"}, Action::Edit, {{'C', "/a"}, {'C', "/b"}}, nullptr, ""},
        {{"--drive", "C=/a=b;c"}, Action::Edit, {{'C', "/a=b;c"}}, nullptr, ""},  // all after the first "="
        {{"--drive", "--help"}, Action::Wrong, {}, nullptr,
         "malformed drive mapping '--help' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {{"--drive"}, Action::Wrong, {}, nullptr, "option '--drive' needs a drive mapping LETTER=DIRECTORY"},
        {{"--drive", "C:/srv"}, Action::Wrong, {}, nullptr,
         "malformed drive mapping 'C:/srv' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {{"--drive=C="}, Action::Wrong, {}, nullptr,
         "malformed drive mapping 'C=' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {{"--drive", "CD=/x"}, Action::Wrong, {}, nullptr,
         "malformed drive mapping 'CD=/x' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {{"--drive", "1=/x"}, Action::Wrong, {}, nullptr,
         "malformed drive mapping '1=/x' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {{"--drive="}, Action::Wrong, {}, nullptr, "malformed drive mapping '' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {{"--help", "--drive", "bad"}, Action::Help, {}, nullptr, ""},
        {{"--", "--drive", "C=/x"}, Action::Wrong, {}, nullptr, "one DIRECTORY only: 'C=/x' is a second argument"},
    };
    // The --drive forms tried are "--drive X" and "--drive=X". The letter is upper-cased, so c=
    // gives 'C'. Repeats are kept in order of appearance, and the directory is everything after
    // the first "=". The argument after --drive is taken as the mapping even when it begins with
    // "-", so "--drive --help" fails as a malformed mapping and never becomes Help. A digit, two
    // letters, a ":" in place of "=" or an empty directory are each refused by name.
    for (const auto& c : cases) {
        std::string shown;
        for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, c.action) << shown;
        // Only Edit rows give an expected drive list; what a Help or Wrong result holds in drives
        // is left unchecked.
        if (c.action == Action::Edit) {
            EXPECT_EQ(got.drives, c.drives) << shown;
        }
        EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)") << shown;
        EXPECT_EQ(got.problem, c.problem) << shown;
    }
}

// ReadDriveMap reads ";"-separated LETTER=DIRECTORY pieces and returns the problem text, which is
// empty on success. It skips empty pieces and keeps repeats. When a piece is malformed, the
// mappings read before it stay in the output vector, so "C=/srv/dos/c;D" leaves C mapped and names
// 'D'.
TEST(CommandLine, DriveMapOfTheEnvironment)
{
    using D = std::vector<DriveMapping>;
    const struct {
        std::string text;
        D drives;
        std::string problem;
    } cases[] = {
        {"C=/srv/dos/c;D=/srv/dos/d", {{'C', "/srv/dos/c"}, {'D', "/srv/dos/d"}}, ""},
        {"", {}, ""},
        {";c=/c;;", {{'C', "/c"}}, ""},
        {"C=/a;C=/b", {{'C', "/a"}, {'C', "/b"}}, ""},
        {"C=/srv/dos/c;D", {{'C', "/srv/dos/c"}}, "malformed drive mapping 'D' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
        {"C=/c;D:/d", {{'C', "/c"}}, "malformed drive mapping 'D:/d' (LETTER=DIRECTORY, as C=/srv/dos/c)"},
    };
    for (const auto& c : cases) {
        D drives;
        // Each row starts from a fresh, empty vector, so the expected list is exactly what one
        // call appended.
        EXPECT_EQ(ReadDriveMap(c.text, drives), c.problem) << c.text;
        EXPECT_EQ(drives, c.drives) << c.text;
    }
    D drives;  // a control character is not printed as it is
    EXPECT_EQ(ReadDriveMap("\x1b[2J", drives), "malformed drive mapping '\\x1b[2J' (LETTER=DIRECTORY, as C=/srv/dos/c)");
}

// The help text must begin with the usage line, name each listed file, option, environment
// variable and value, and end every line with a line break.
TEST(CommandLine, HelpNamesTheFileTheOptionsTheEnvironmentAndTheManual)
{
    const std::string help = HelpText();
    // rfind with start position 0 can only match at position 0, so this checks that help starts
    // with the usage line.
    EXPECT_EQ(help.rfind(std::string(UsageLine()), 0), 0u);
    for (const char* part : {"kor.cfg", "DIRECTORY", "--help", "--version", "--drive", "ZAZIZE_DRIVES", "TERM",
                             "COLORTERM", "NO_COLOR", "ZAZIZE_COLORS", "pc", "terminal", "mono", "LC_ALL", "LC_CTYPE", "LANG",
                             "man zazize"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // Every line fits a terminal of 80 columns.
    std::size_t start = 0;
    // The loop walks the text one line at a time, from each start to the next '\n'.
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        // If the last line had no break, find would return npos here, so the assertion stops the
        // test before end - start could be taken from npos.
        ASSERT_NE(end, std::string::npos) << "the text ends in a line break";
        // end - start counts the characters before the break, so a 79-character line passes and an
        // 80-character one fails.
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(UsageLine().back(), '\n');
    // The only '\n' being the last character means the usage text is exactly one line.
    EXPECT_EQ(UsageLine().find('\n'), UsageLine().size() - 1) << "one line";
}

TEST(CommandLine, VersionIsTheProjects)
{
    // The version text is the program name, a space, the build's ZAZIZE_VERSION and a line break,
    // and that version must not be empty.
    EXPECT_EQ(VersionText(), std::string("zazize ") + ZAZIZE_VERSION + "\n");
    EXPECT_NE(std::string_view(ZAZIZE_VERSION), "");
}

TEST(CommandLine, PrintableNames)
{
    // Printable leaves bytes at 0x80 and above alone, so the UTF-8 "ä" passes unchanged.
    EXPECT_EQ(Printable("kor dir/ä"), "kor dir/ä");
    // The explicit length 8 keeps the embedded NUL; built from the bare literal, the view would
    // stop after "a". NUL, ESC and DEL become \x followed by two hex digits, while \n, \t and \r
    // keep their C escapes.
    EXPECT_EQ(Printable(std::string_view("a\0b\x1b\x7f\n\t\r", 8)), "a\\x00b\\x1b\\x7f\\n\\t\\r");
    // A backslash is printable, so Printable does not escape it.
    EXPECT_EQ(Printable("c:\\bbbs"), "c:\\bbbs") << "a DOS path keeps its backslashes";
}

TEST(CommandLine, SetTakesTheArgumentsWithAnEqualsSignAfterIt)
{
    // After --set, each argument containing "=" is a LINE. The first one without "=" ends the
    // LINEs and counts as the DIRECTORY, and "--" also ends them. A LINE keeps every "=" after its
    // first. "-odd=1" is read as grouped short options, so the error names 'o'. When the parse
    // fails, the collected LINEs are dropped.
    const struct {
        std::vector<std::string_view> args;
        std::vector<std::string> lines;
        const char* directory;  // nullptr: none
        const char* problem;
    } cases[] = {
        {{"--set", "tempdir=/var/kor/tmp"}, {"tempdir=/var/kor/tmp"}, nullptr, ""},
        {{"--set", "a=1", "b=2", "kor"}, {"a=1", "b=2"}, "kor", ""},
        {{"--set", "a=1", "--set", "b=2"}, {"a=1", "b=2"}, nullptr, ""},
        {{"kor", "--set", "a=1"}, {"a=1"}, "kor", ""},
        {{"--set", "logfile=x=y"}, {"logfile=x=y"}, nullptr, ""},
        // An argument beginning with "-" is an option, never a LINE (no key does).
        {{"--set", "-odd=1"}, {}, nullptr, "unknown option '-o'"},
        {{"--set", "a=1", "--drive=C=/srv/c"}, {"a=1"}, nullptr, ""},
        {{"--set", "a=1", "--", "dir=x"}, {"a=1"}, "dir=x", ""},
        {{"--set", "a=1", "kor", "b=2"}, {}, nullptr, "one DIRECTORY only: 'b=2' is a second argument"},
        // A LINE without "=" ends the LINEs; with a DIRECTORY after it, the
        // LINE is to blame, not the DIRECTORY.
        {{"--set", "bogus line", "kor"}, {}, nullptr,
         "--set 'bogus line': not a LINE (no \"=\"): a LINE is a key, \"=\" and a value, such as tempdir=/var/kor/tmp"},
        {{"--set", "a=1", "tempdir:x", "kor"}, {}, nullptr,
         "--set 'tempdir:x': not a LINE (no \"=\"): a LINE is a key, \"=\" and a value, such as tempdir=/var/kor/tmp"},
        {{"kor", "--set", "a=1", "other"}, {}, nullptr, "one DIRECTORY only: 'other' is a second argument"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
        const CommandLine got = ParseCommandLine(c.args);
        // The rows give no action; a non-empty problem means Wrong and an empty one means Set.
        // *c.problem is the first character, so it is false only for "".
        EXPECT_EQ(got.action, *c.problem ? Action::Wrong : Action::Set) << shown;
        // On failure, setLines must be empty, not the LINEs gathered before the error.
        EXPECT_EQ(got.setLines, *c.problem ? std::vector<std::string>{} : c.lines) << shown;
        EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)") << shown;
        EXPECT_EQ(got.problem, c.problem) << shown;
    }
}

TEST(CommandLine, HelpNamesTheVerbsAndEveryExitStatus)
{
    const std::string help = HelpText();
    // The two spaces before and the one after each status keep "  1 " from matching inside "  81
    // ", where the byte before the 1 is an 8.
    for (const char* part : {"--print", "--check", "--set LINE...", "\"Exit (Save)\"", "kor.cfg:LINE:", "  0 ",
                             "  1 ", "  64 ", "  75 ", "  80 ", "  81 ", "Runtime error NNN", "--detailed-exitcodes"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// --detailed-exitcodes goes with the verbs that may find kor.cfg already so.
TEST(CommandLine, DetailedExitcodesWithSetAndMigrateOnly)
{
    // --detailed-exitcodes is taken in any position alongside --set or --migrate. Alone, with
    // --check or as "=yes", the result is Wrong with detailedExitcodes left false.
    const struct {
        std::vector<std::string_view> args;
        Action action;
        bool detailed;
    } cases[] = {
        {{"--set", "a=1"}, Action::Set, false},
        {{"--detailed-exitcodes", "--set", "a=1"}, Action::Set, true},
        {{"--set", "a=1", "--detailed-exitcodes", "kor"}, Action::Set, true},
        {{"--migrate", "bbbs", "--detailed-exitcodes"}, Action::Migrate, true},
        {{"--check", "--detailed-exitcodes"}, Action::Wrong, false},
        {{"--detailed-exitcodes"}, Action::Wrong, false},
        {{"--detailed-exitcodes=yes", "--set", "a=1"}, Action::Wrong, false},
    };
    for (const auto& c : cases) {
        const CommandLine got = ParseCommandLine(c.args);
        // The first argument only labels a failure; it is not unique to a row.
        EXPECT_EQ(got.action, c.action) << c.args.front();
        EXPECT_EQ(got.detailedExitcodes, c.detailed) << c.args.front();
        // For Wrong rows only some problem text is required; the exact text is pinned only for
        // --print below.
        if (c.action == Action::Wrong) {
            EXPECT_NE(got.problem, "");
        }
    }
    EXPECT_EQ(ParseCommandLine({"--print", "--detailed-exitcodes"}).problem,
              "'--detailed-exitcodes' goes with --set or --migrate");
}

// --no-mouse leaves the mouse to the terminal; it goes anywhere before "--"
// and changes nothing else.
TEST(CommandLine, NoMouse)
{
    // mouse defaults to true, and only --no-mouse before "--" turns it off. After "--", the same
    // word is taken as the DIRECTORY.
    const struct {
        std::vector<std::string_view> args;
        Action action;
        bool mouse;
        const char* directory;
    } cases[] = {
        {{}, Action::Edit, true, nullptr},
        {{"--no-mouse"}, Action::Edit, false, nullptr},
        {{"--no-mouse", "kor"}, Action::Edit, false, "kor"},
        {{"kor", "--no-mouse"}, Action::Edit, false, "kor"},
        {{"--", "--no-mouse"}, Action::Edit, true, "--no-mouse"},
        {{"--no-mouse", "--help"}, Action::Help, true, nullptr},
        {{"--no-mouse=yes"}, Action::Wrong, true, nullptr},
    };
    for (const auto& c : cases) {
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, c.action);
        // mouse and directory are compared only for Edit rows, so the true in the Help and Wrong
        // rows is not checked.
        if (c.action == Action::Edit) {
            EXPECT_EQ(got.mouse, c.mouse);
            EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)");
        }
    }
    // The help text must name the option and the ZAZIZE_MOUSE and ZAZIZE_CHARSET variables.
    EXPECT_NE(HelpText().find("--no-mouse"), std::string::npos);
    EXPECT_NE(HelpText().find("ZAZIZE_MOUSE"), std::string::npos);
    EXPECT_NE(HelpText().find("ZAZIZE_CHARSET"), std::string::npos);
}

// --migrate takes the BBBS directory as its value (also --migrate=BBBSDIR);
// the DIRECTORY of kor.cfg may follow.
TEST(CommandLine, MigrateTakesTheBbbsDirectory)
{
    // The argument after --migrate is always its value, even "-odd". A missing or empty value is
    // refused, and --migrate clashes with another verb whichever comes first.
    const struct {
        std::vector<std::string_view> args;
        const char* bbbs;
        const char* directory;  // nullptr: none
        const char* problem;
    } cases[] = {
        {{"--migrate", "c:\\bbbs"}, "c:\\bbbs", nullptr, ""},
        {{"--migrate", "/srv/bbbs", "kor"}, "/srv/bbbs", "kor", ""},
        {{"kor", "--migrate=bbbs"}, "bbbs", "kor", ""},
        {{"--migrate", "-odd"}, "-odd", nullptr, ""},  // the value, whatever it begins with
        {{"--migrate"}, "", nullptr, "option '--migrate' needs the BBBS directory"},
        {{"--migrate="}, "", nullptr, "option '--migrate' needs the BBBS directory"},
        {{"--print", "--migrate", "b"}, "", nullptr, "one verb at a time: '--migrate' after another"},
        {{"--migrate", "b", "--check"}, "", nullptr, "one verb at a time: '--check' after another"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, *c.problem ? Action::Wrong : Action::Migrate) << shown;
        EXPECT_EQ(got.problem, c.problem) << shown;
        // On failure only the action and problem are defined, so the paths are compared only for
        // successful rows.
        if (*c.problem) continue;
        EXPECT_EQ(got.bbbsDirectory, c.bbbs) << shown;
        EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)") << shown;
    }
    EXPECT_NE(HelpText().find("--migrate BBBSDIR"), std::string::npos);
    // The help text must list exit status 66, with the same space padding as the statuses checked
    // above.
    EXPECT_NE(HelpText().find("  66 "), std::string::npos);
}
