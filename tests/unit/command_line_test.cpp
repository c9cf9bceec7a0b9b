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
        {{"-hV"}, Action::Help, nullptr, ""},  // grouped short options: the first decides
        {{"-Vh"}, Action::Version, nullptr, ""},
        {{"-hx"}, Action::Wrong, nullptr, "unknown option '-x'"},
        {{"-h\x1b"}, Action::Wrong, nullptr, "unknown option '-?'"},
        {{"a", "b"}, Action::Wrong, nullptr, "one DIRECTORY only: 'b' is a second argument"},
        {{"a", "-q"}, Action::Wrong, nullptr, "unknown option '-q'"},
        {{"--\x1b[2J"}, Action::Wrong, nullptr, "unknown option '--?[2J'"},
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

// --no-mouse leaves the mouse to the terminal; it goes anywhere before "--"
// and changes nothing else.
TEST(CommandLine, NoMouse)
{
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
        if (c.action == Action::Edit) {
            EXPECT_EQ(got.mouse, c.mouse);
            EXPECT_EQ(got.directory.value_or("(none)"), c.directory ? c.directory : "(none)");
        }
    }
    EXPECT_NE(HelpText().find("--no-mouse"), std::string::npos);
    EXPECT_NE(HelpText().find("ZAZIZE_MOUSE"), std::string::npos);
}
