// The terminals sysops really use: for each terminal type, the first screen,
// the keys that terminal sends (read from its terminfo entry), a visible
// highlight bar, and the terminal given back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

// What a terminal type sends for a key, from its terminfo entry.
std::string KeyOf(const std::string& term, const std::string& cap)
{
    return RunCommand("tput -T " + term + " " + cap + " 2>/dev/null");
}

struct Terminal {
    const char* term;
    bool colours;
};

class TerminalMatrix : public ::testing::TestWithParam<Terminal> {};

// The row of the main menu's highlight bar: white on green with colours,
// reverse video without.
int BarRow(const TmuxSession& t, bool colours)
{
    const auto lines = t.Screen(true);
    for (int row = 6; row <= 14 && row <= static_cast<int>(lines.size()); ++row) {
        const std::string& l = lines[static_cast<std::size_t>(row - 1)];
        if (colours ? ShowsBar(l) : l.find("│ \x1b[7m ") != std::string::npos)
            return row;
    }
    return 0;
}

}  // namespace

TEST_P(TerminalMatrix, ScreenKeysAndTheTerminalGivenBack)
{
    const Terminal term = GetParam();
    const std::string name = term.term;
    ScratchDir dir;
    TmuxSession t(dir.Path(),
                  "sh -c 'stty -a > stty.before; " + Binary +
                      "; s=$?; stty -a > stty.after; echo $s > exited; sleep 10; exit $s'",
                  name);
    ASSERT_TRUE(t.WaitFor("Main Menu")) << name;
    EXPECT_EQ(t.Line(5).find("┌──┤ Main Menu ├──────┐"), 6u);  // after two shade characters of 3 bytes
    EXPECT_EQ(t.Line(6).find("│  Global options     │"), 6u);
    ASSERT_EQ(BarRow(t, term.colours), 6);

    // Each key the terminal has, and where it takes the bar (rows 6 to 14).
    int bar = 6;
    const auto key = [&](const std::string& cap, auto move) {
        const std::string seq = KeyOf(name, cap);
        if (seq.empty()) return;  // this terminal has no such key
        bar = move(bar);
        t.Raw(seq);
        EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t, term.colours) == bar; }))
            << name << " " << cap << " should move the bar to row " << bar;
    };
    const auto down = [](int row) { return row == 14 ? 6 : row + 1; };
    const auto up = [](int row) { return row == 6 ? 14 : row - 1; };
    const auto top = [](int) { return 6; };
    const auto bottom = [](int) { return 14; };
    key("kcud1", down);
    key("kend", bottom);
    key("khome", top);
    key("knp", bottom);
    key("kpp", top);
    key("kcuu1", up);
    key("kcud1", down);
    key("kcud1", down);
    key("kcuu1", up);
    while (bar != 6 && !HasFailure()) key("kcuu1", up);

    // The line editor's keys in the Global Options form.
    t.Raw("\r");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    t.Text("abc");
    ASSERT_TRUE(t.WaitFor("[abc."));
    // The editor throws away keys typed ahead of an extended key, so each
    // one is sent when the one before has shown its effect.
    const auto cursor_at = [&](int x) {
        return t.WaitUntil([&] { return t.Format("#{cursor_x}") == std::to_string(x); });
    };
    ASSERT_TRUE(cursor_at(30)) << name;  // column 28 is x 27; after abc
    t.Raw(KeyOf(name, "kcub1"));
    ASSERT_TRUE(cursor_at(29)) << name << " Left";
    t.Raw(KeyOf(name, "kcub1"));
    ASSERT_TRUE(cursor_at(28)) << name << " Left";
    if (!KeyOf(name, "kdch1").empty() && !KeyOf(name, "kich1").empty()) {
        t.Raw(KeyOf(name, "kdch1"));
        ASSERT_TRUE(t.WaitFor("[ac..")) << name << " Del";
        t.Raw(KeyOf(name, "kich1"));  // overwrite from now on; nothing shows it
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        t.Text("X");
        if (!t.WaitFor("[aX...", 1000)) t.Text("X");  // an X that came before Ins was taken was thrown away
        EXPECT_TRUE(t.WaitFor("[aX...")) << name << ": Left, Left, Del, Ins, X overwrites the c";
    } else {
        t.Text("X");  // vt100 has no Ins or Del
        EXPECT_TRUE(t.WaitFor("[aXbc.")) << name << ": Left, Left, X inserted";
    }
    t.Raw(KeyOf(name, "kcud1"));
    ASSERT_TRUE(t.WaitFor("[Optional] Path to BUEd"));
    const std::string f10 = KeyOf(name, "kf10");
    t.Raw(name == "vt100" || f10.empty() ? std::string("\x1b") : f10);  // vt100 has no F10 key
    ASSERT_TRUE(Gone(t, "Global Options")) << name;

    // A toggle form: Space and the cursor keys read as key codes.
    t.Raw(KeyOf(name, "kcud1"));
    ASSERT_TRUE(t.WaitUntil([&] { return BarRow(t, term.colours) == 7; }));
    t.Raw("\r");
    ASSERT_TRUE(t.WaitFor("Global Toggles"));
    t.Raw(" ");
    ASSERT_TRUE(t.WaitFor("(WideBeta9 and Up) [■]"));
    t.Raw(KeyOf(name, "kcud1"));
    t.Raw(" ");
    ASSERT_TRUE(t.WaitFor("(WideBeta10 and Up)[■]"));
    t.Raw("\x1b");
    ASSERT_TRUE(Gone(t, "Global Toggles"));

    // Esc moves the bar to Exit (Save); Up is Quit (Don't save).
    t.Raw("\x1b");
    ASSERT_TRUE(t.WaitUntil([&] { return BarRow(t, term.colours) == 14; }));
    t.Raw(KeyOf(name, "kcuu1"));
    ASSERT_TRUE(t.WaitUntil([&] { return BarRow(t, term.colours) == 13; }));
    t.Raw("\r");
    // While the shell after the program still runs, the pane shows the
    // terminal as the program left it.
    ASSERT_TRUE(t.WaitUntil([&] { return !ReadFile(dir.Path() / "exited").empty(); }));
    EXPECT_EQ(ReadFile(dir.Path() / "exited"), "0\n");
    EXPECT_EQ(t.Format("#{alternate_on}"), "0") << name;
    EXPECT_EQ(t.Format("#{cursor_flag}"), "1") << name;
    EXPECT_EQ(ReadFile(dir.Path() / "stty.after"), ReadFile(dir.Path() / "stty.before")) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
    const auto all = t.ScreenWithHistory();
    EXPECT_NE(std::find(all.begin(), all.end(), "Korvane Configuration Utility for __ WideBeta 2"), all.end());
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalMatrix,
                         ::testing::Values(Terminal{"xterm-256color", true}, Terminal{"xterm", true},
                                           Terminal{"screen", true}, Terminal{"tmux-256color", true},
                                           Terminal{"linux", true}, Terminal{"putty", true},
                                           Terminal{"vt100", false}),
                         [](const auto& param_info) {
                             std::string n = param_info.param.term;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

// ZAZIZE_CHARSET=acs: the line-drawing set, whatever the terminal decodes.
TEST(TerminalWithoutUtf8, BoxesComeFromTheLineDrawingSet)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), "env ZAZIZE_CHARSET=acs " + Binary, "xterm-256color", 80, 25, "C");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    // tmux shows the line-drawing letters as they were sent, inside shift-out.
    EXPECT_EQ(t.Line(5), "aalqqu Main Menu tqqqqqqk" + std::string(55, 'a'));
    EXPECT_EQ(t.Line(6), "aax  Global options     x" + std::string(55, 'a'));
    EXPECT_NE(t.Line(5, true).find('\x0e'), std::string::npos);
    t.Keys("Up");
    t.Keys("Up");
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
}

// In the C locale the program asks the terminal what it decodes: tmux
// decodes UTF-8, so the frames and the shade come as UTF-8, and what is
// typed is read as UTF-8 too (é is one character, CP437's 0x82 in kor.cfg).
TEST(TerminalWithoutUtf8, ATerminalThatDecodesUtf8GetsUtf8)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary, "xterm-256color", 80, 25, "C");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    EXPECT_EQ(t.Line(5), "\u2591\u2591\u250c\u2500\u2500\u2524 Main Menu \u251c\u2500\u2500\u2500\u2500\u2500\u2500\u2510" +
                             [] { std::string s; for (int i = 0; i < 55; ++i) s += "\u2591"; return s; }());
    EXPECT_EQ(t.Line(5, true).find('\x0e'), std::string::npos) << "no shift to the line-drawing set";
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    t.Raw("\xc3\xa9");
    ASSERT_TRUE(t.WaitFor("TempDir   : [\u00e9."));
    LeaveGlobalOptions(t);
    SaveAndExit(t);
    EXPECT_NE(ReadFile(dir.Path() / "kor.cfg").find("\r\ntempdir=\x82\r\n"), std::string::npos);
}
