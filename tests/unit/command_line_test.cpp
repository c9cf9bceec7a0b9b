// The command line: options, the directory argument and the texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

namespace {

using Action = CommandLine::Action;

struct Case {
    std::vector<std::string_view> args;
    Action action;
    const char* directory;  // nullptr: none
    const char* problem;
};

}  // namespace

TEST(CommandLine, OptionsAndTheDirectoryLeftToRight)
{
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
        {{"-hV"}, Action::Wrong, nullptr, "unknown option '-hV'"},
        {{"a", "b"}, Action::Wrong, nullptr, "one DIRECTORY only: 'b' is a second argument"},
        {{"a", "-q"}, Action::Wrong, nullptr, "unknown option '-q'"},
        {{"--\x1b[2J"}, Action::Wrong, nullptr, "unknown option '--?[2J'"},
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
    for (const Case& c : cases) {
        std::string shown;
        for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, c.action) << shown;
        EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)") << shown;
        EXPECT_EQ(got.problem, c.problem) << shown;
    }
}

TEST(CommandLine, HelpNamesTheFileTheOptionsTheEnvironmentAndTheManual)
{
    const std::string help = HelpText();
    EXPECT_EQ(help.rfind(std::string(UsageLine()), 0), 0u);
    for (const char* part : {"kor.cfg", "DIRECTORY", "--help", "--version", "TERM", "COLORTERM", "NO_COLOR",
                             "ZAZIZE_COLORS", "pc", "terminal", "mono", "LC_ALL", "LC_CTYPE", "LANG",
                             "man zazize"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // Every line fits a terminal of 80 columns.
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the text ends in a line break";
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(UsageLine().back(), '\n');
    EXPECT_EQ(UsageLine().find('\n'), UsageLine().size() - 1) << "one line";
}

TEST(CommandLine, VersionIsTheProjects)
{
    EXPECT_EQ(VersionText(), std::string("zazize ") + ZAZIZE_VERSION + "\n");
    EXPECT_NE(std::string_view(ZAZIZE_VERSION), "");
}

TEST(CommandLine, PrintableNames)
{
    EXPECT_EQ(Printable("kor dir/ä"), "kor dir/ä");
    EXPECT_EQ(Printable(std::string_view("a\0b\x1b\x7f\n", 6)), "a?b???");
}

TEST(CommandLine, SetTakesTheArgumentsWithAnEqualsSignAfterIt)
{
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
        {{"--set", "-odd=1"}, {"-odd=1"}, nullptr, ""},  // a LINE, refused later for its key
        {{"--set", "a=1", "--", "dir=x"}, {"a=1"}, "dir=x", ""},
        {{"--set", "a=1", "kor", "b=2"}, {}, nullptr, "one DIRECTORY only: 'b=2' is a second argument"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (std::string_view a : c.args) shown += "[" + std::string(a) + "]";
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, *c.problem ? Action::Wrong : Action::Set) << shown;
        EXPECT_EQ(got.setLines, *c.problem ? std::vector<std::string>{} : c.lines) << shown;
        EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)") << shown;
        EXPECT_EQ(got.problem, c.problem) << shown;
    }
}

TEST(CommandLine, HelpNamesTheVerbsAndEveryExitStatus)
{
    const std::string help = HelpText();
    for (const char* part : {"--print", "--check", "--set LINE...", "\"Exit (Save)\"", "kor.cfg:LINE:", "  0 ",
                             "  1 ", "  64 ", "  75 ", "  80 ", "  81 ", "Runtime error NNN"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}
