// The real program in a real terminal (tmux).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

// Every session in this file runs this program, fixed at build time through ZAZIZE_BINARY.
const std::string Binary = ZAZIZE_BINARY;

// The row of the main menu whose bar is highlighted (white on green), read
// from the colours tmux reports; 0 when none is.
int BarRow(const TmuxSession& t)
{
    // Screen(true) keeps the colour sequences ShowsBar needs; the menu entries are rows 6 to 14,
    // counted from 1, and a shorter screen is not read past its end.
    const auto lines = t.Screen(true);
    for (int row = 6; row <= 14 && row <= static_cast<int>(lines.size()); ++row) {
        const std::string& l = lines[static_cast<std::size_t>(row - 1)];
        if (ShowsBar(l)) return row;
    }
    return 0;
}

// "░" takes three bytes in UTF-8, so Shade(n) is n cells but 3n bytes long.
std::string Shade(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "░";
    return s;
}

}  // namespace

TEST(WholeProgram, FirstScreenBarMovesAndQuitLeavesTheClosingText)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    const auto screen = t.Screen();
    ASSERT_GE(screen.size(), 25u);
    // The rows are 80 cells wide: 9 shades, the 61-character title and 10 shades; the menu box
    // rows are 2 shades, 23 box cells and 55 shades.
    EXPECT_EQ(screen[0], Shade(9) + "KOR Configuration v1.00, Copyright (C) 2026 ZazIze developers" + Shade(10));
    EXPECT_EQ(screen[1], Shade(80));
    EXPECT_EQ(screen[4], Shade(2) + "┌──┤ Main Menu ├──────┐" + Shade(55));
    EXPECT_EQ(screen[5], Shade(2) + "│  Global options     │" + Shade(55));
    EXPECT_EQ(screen[12], Shade(2) + "│  Quit (Don't save)  │" + Shade(55));
    EXPECT_EQ(screen[13], Shade(2) + "│  Exit (Save)        │" + Shade(55));
    EXPECT_EQ(screen[14], Shade(2) + "└─────────────────────┘" + Shade(55));
    EXPECT_EQ(screen[24], Shade(80));
    EXPECT_EQ(BarRow(t), 6);

    // Down moves to 7, End to 14 and PageUp back to 6; Up from 6 wraps to 14; Home then Escape
    // still ends on Exit at 14; Up then IC and DC end on 13, so Insert and Delete do not move the
    // bar.
    t.Keys("Down");
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 7; }));
    t.Keys("End");
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 14; }));
    t.Keys("PageUp");
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 6; }));
    t.Keys("Up");
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 14; }));
    t.Keys("Home Escape");
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 14; }));
    t.Keys("Up IC DC");
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 13; }));
    EXPECT_EQ(BarRow(t), 13);

    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    // Leading empty lines are dropped so that the first line of the closing text is at index 0.
    auto after = t.ScreenWithHistory();
    while (!after.empty() && after.front().empty()) after.erase(after.begin());
    ASSERT_GE(after.size(), 7u);
    EXPECT_EQ(after[0], "Korvane Configuration Utility for __ WideBeta 2");
    EXPECT_EQ(after[1], "");
    EXPECT_EQ(after[2], "If you want some extra functionality, and more control, you should probably");
    EXPECT_EQ(after[4], "But you probably don't want to do that unless you are a KOR guru ;)");
    // An rfind from position 0 that returns 0 means the line starts with this text.
    EXPECT_EQ(after[6].rfind("Bug reports and suggestions goes to: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
    // Quitting without saving must leave the directory untouched, not only without kor.cfg.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(WholeProgram, ResizeTooSmallShowsANoticeAndBackRestoresTheScreen)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    t.Keys("Down Down");
    ASSERT_TRUE(t.WaitUntil([&] { return BarRow(t) == 8; }));
    // 60x20 is below the 80x23 minimum, so the notice replaces the menu; going back to 80x25 must
    // restore the bar on row 8.
    t.Resize(60, 20);
    EXPECT_TRUE(t.WaitFor("needs a terminal of at least 80x23; this one is"));
    EXPECT_TRUE(t.WaitFor("60x20. Please enlarge it, or press Ctrl+C to leave"));
    t.Resize(80, 25);
    EXPECT_TRUE(t.WaitFor("Main Menu"));
    EXPECT_TRUE(t.WaitUntil([&] { return BarRow(t) == 8; }));
    t.Resize(100, 31);  // larger: the screen stands centred
    EXPECT_TRUE(t.WaitUntil([&] { return t.Line(4) == std::string(10, ' ') + Shade(9) + "KOR Configuration v1.00, Copyright (C) 2026 ZazIze developers" + Shade(10); }));
    EXPECT_EQ(t.Line(3), "");
    t.Keys("Up Up Up Up Enter");  // from LogLevel toggles, four times Up is Quit
    EXPECT_EQ(t.WaitExit(), 0);
}

TEST(WholeProgram, WithoutColoursTheBarStandsOutInReverseVideo)
{
    ScratchDir dir;
    // The vt100 terminal has no colours, so the bar is found by the reverse-video sequence just
    // inside the box border.
    TmuxSession t(dir.Path(), Binary, "vt100");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    const auto bar_row = [&] {
        const auto lines = t.Screen(true);
        for (int row = 6; row <= 14; ++row)
            if (lines[static_cast<std::size_t>(row - 1)].find("│ \x1b[7m ") != std::string::npos) return row;
        return 0;
    };
    EXPECT_EQ(bar_row(), 6);
    for (const auto& line : t.Screen(true)) {
        // These are the blue and green backgrounds and the start of the 256-colour and
        // direct-colour background forms.
        EXPECT_EQ(line.find("\x1b[44m"), std::string::npos);  // no colours were sent
        EXPECT_EQ(line.find("\x1b[42m"), std::string::npos);
        EXPECT_EQ(line.find("\x1b[48;"), std::string::npos);
    }
    t.Keys("Down");
    EXPECT_TRUE(t.WaitUntil([&] { return bar_row() == 7; }));
    t.Keys("Escape Up Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    const auto after = t.ScreenWithHistory();
    EXPECT_NE(std::find(after.begin(), after.end(), "Korvane Configuration Utility for __ WideBeta 2"), after.end());
}

TEST(WholeProgram, TerminationSignalRestoresTheTerminalAndWritesNothing)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    kill(t.Pid(), SIGTERM);
    const auto status = t.WaitExit();
    ASSERT_TRUE(status.has_value());
    // 128 plus SIGTERM's number (15 on Linux) gives 143.
    EXPECT_EQ(*status, 128 + SIGTERM);
    // The alternate screen has been left: the menu is gone.
    for (const auto& line : t.Screen()) EXPECT_EQ(line.find("Main Menu"), std::string::npos);
    // The signal must not cause anything to be written, kor.cfg included.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
