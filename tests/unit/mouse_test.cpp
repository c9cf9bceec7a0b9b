// The mouse below the screens: which terminals get click reporting, the
// sequences that turn it on and off, and which reports reach the screen.
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen_renderer.h"
#include "platform/term_caps.h"

namespace {

TermCaps Caps(const std::string& term)
{
    TermCaps caps;
    EXPECT_TRUE(LoadTermCaps(term, true, caps)) << term << ": its terminfo entry is missing";
    return caps;
}

// Which terminal types get the mouse turned on is a column of the terminal
// type matrix (terminal_matrix_test.cpp).

TEST(Mouse, TheSysopsChoiceComesFirst)
{
    const TermCaps xterm = Caps("xterm-256color");
    const TermCaps linux_console = Caps("linux");
    EXPECT_FALSE(MouseWanted(xterm, "", false)) << "--no-mouse";
    EXPECT_FALSE(MouseWanted(xterm, "off", true));
    EXPECT_FALSE(MouseWanted(xterm, "OFF", true));
    EXPECT_FALSE(MouseWanted(xterm, "on", false)) << "--no-mouse goes before ZAZIZE_MOUSE=on";
    EXPECT_TRUE(MouseWanted(linux_console, "on", true));
    EXPECT_TRUE(MouseWanted(xterm, "whatever", true)) << "an unknown value changes nothing";
    EXPECT_FALSE(MouseWanted(linux_console, "whatever", true));

    // A type of a known family without an entry of its own that says so.
    TermCaps bare;
    bare.name = "alacritty";
    EXPECT_TRUE(MouseWanted(bare, "", true));
    bare.name = "dumb";
    EXPECT_FALSE(MouseWanted(bare, "", true));
    bare.mouse_key = true;
    EXPECT_TRUE(MouseWanted(bare, "", true)) << "terminfo's kmous";
    bare.name = "linux-16color";
    EXPECT_FALSE(MouseWanted(bare, "", true));
}

// GNU screen holds a lone Esc while a program has asked for mouse reports,
// until the next key: there the mouse stays screen's unless the sysop asks
// for it. Inside tmux a type of the screen family is tmux's own.
TEST(Mouse, NotInGnuScreenUnlessAskedFor)
{
    const struct {
        const char* term;
        bool sty, tmux;
        bool gnu_screen;
    } places[] = {
        {"screen", true, false, true},
        {"screen.xterm-256color", true, false, true},
        {"xterm-256color", true, false, true},   // TERM set to the outer terminal's
        {"screen", false, false, true},          // over SSH from inside screen
        {"screen-256color", false, true, false}, // tmux's default type
        {"screen", true, true, true},            // one inside the other: which is inner is not told
        {"tmux-256color", false, true, false},
        {"xterm-256color", false, false, false},
    };
    for (const auto& p : places) {
        EXPECT_EQ(InGnuScreen(p.term, p.sty, p.tmux), p.gnu_screen) << p.term << " STY " << p.sty << " TMUX " << p.tmux;
        const TermCaps caps = Caps(p.term);
        EXPECT_EQ(MouseWanted(caps, "", true, InGnuScreen(p.term, p.sty, p.tmux)), !p.gnu_screen) << p.term;
        EXPECT_TRUE(MouseWanted(caps, "on", true, p.gnu_screen)) << "ZAZIZE_MOUSE=on";
    }
}

// Begin turns click reporting on after everything else, End turns it off
// before anything else; without the mouse neither sends a mouse mode.
TEST(Mouse, RendererTurnsReportingOnAndOff)
{
    ScreenRenderer with(Caps("xterm-256color"), ColorDepth::Table256);
    with.SetMouse(true);
    const std::string begin = with.Begin();
    const std::string end = with.End();
    EXPECT_EQ(begin.substr(begin.size() - MouseOn.size()), MouseOn);
    EXPECT_EQ(end.rfind(std::string(MouseOff), 0), 0u);
    EXPECT_EQ(with.Begin(), begin) << "sent again whole after a stop";

    ScreenRenderer without(Caps("xterm-256color"), ColorDepth::Table256);
    for (const std::string& s : {without.Begin(), without.End()}) {
        EXPECT_EQ(s.find("\x1b[?1000"), std::string::npos);
        EXPECT_EQ(s.find("\x1b[?1006"), std::string::npos);
    }
    // Bracketed paste is not the mouse's: on and off with the terminal
    // whether or not the program has the mouse.
    EXPECT_NE(without.Begin().find("\x1b[?2004h"), std::string::npos);
    EXPECT_NE(without.End().find("\x1b[?2004l"), std::string::npos);
    EXPECT_NE(begin.find("\x1b[?2004h"), std::string::npos);
    EXPECT_NE(end.find("\x1b[?2004l"), std::string::npos);
}

// Bracketed paste: terminfo's BE and BD where the entry has them, else
// xterm's mode 2004 for the families known to have it; none elsewhere.
TEST(Mouse, BracketedPasteWhereTheTerminalHasIt)
{
    struct Case {
        const char* name;
        std::string be, bd;
        std::string on, off;
    };
    const std::string On = "\x1b[?2004h", Off = "\x1b[?2004l";
    const Case cases[] = {
        {"xterm-256color", On, Off, On, Off},
        {"oddterm", "\x1b[?9999h", "\x1b[?9999l", "\x1b[?9999h", "\x1b[?9999l"},  // terminfo's own strings
        {"oddterm", On, "", On, Off},
        {"screen", "", "", On, Off},
        {"rxvt-unicode-256color", "", "", On, Off},
        {"gnome-256color", "", "", On, Off},
        {"st-256color", "", "", On, Off},
        {"foot", "", "", On, Off},
        {"linux", "", "", "", ""},
        {"vt100", "", "", "", ""},
        {"vt220", "", "", "", ""},
        {"oddterm", "", "", "", ""},
    };
    for (const Case& c : cases) {
        TermCaps caps;
        caps.name = c.name;
        DecideBracketedPaste(caps, c.be, c.bd);
        EXPECT_EQ(caps.paste_on, c.on) << c.name << " " << c.be;
        EXPECT_EQ(caps.paste_off, c.off) << c.name << " " << c.be;
    }
    EXPECT_EQ(Caps("linux").paste_on, "");
    EXPECT_EQ(Caps("tmux-256color").paste_on, On);
}

TEST(Mouse, ButtonCodes)
{
    const struct {
        unsigned code;
        MouseButton button;
        bool motion;
    } cases[] = {
        {0, MouseButton::Left, false},      {1, MouseButton::Middle, false},  {2, MouseButton::Right, false},
        {3, MouseButton::None, false},      {4 + 8 + 16, MouseButton::Left, false},
        {32, MouseButton::Left, true},      {35, MouseButton::None, true},    {64, MouseButton::WheelUp, false},
        {65, MouseButton::WheelDown, false}, {64 + 16, MouseButton::WheelUp, false},
        {66, MouseButton::Other, false},    {128, MouseButton::Other, false}, {130, MouseButton::Other, false},
    };
    for (const auto& c : cases) {
        bool motion = !c.motion;
        EXPECT_EQ(MouseButtonOf(c.code, motion), c.button) << c.code;
        EXPECT_EQ(motion, c.motion) << c.code;
    }
}

MouseReport Report(MouseButton button, int column, int row, bool release = false, bool motion = false)
{
    return {button, release, motion, static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row)};
}

// The screen stands centred in a larger terminal, or shows rows 1 to 24 on
// one of 24 rows and 1 to 23 on one of 23: a report is placed on the screen's cells, and one outside
// them, or one that is not a click or a turn of the wheel, is not the
// program's.
TEST(Mouse, ReportsReachTheScreenOnlyOnItsCells)
{
    const struct {
        MouseReport report;
        int origin_column, origin_row, shown_rows;
        bool kept;
        int column, row;
    } cases[] = {
        {Report(MouseButton::Left, 1, 1), 0, 0, 25, true, 1, 1},
        {Report(MouseButton::Left, 80, 25), 0, 0, 25, true, 80, 25},
        {Report(MouseButton::Left, 81, 25), 0, 0, 25, false, 0, 0},
        {Report(MouseButton::Left, 80, 26), 0, 0, 25, false, 0, 0},
        {Report(MouseButton::Left, 0, 5), 0, 0, 25, false, 0, 0},
        {Report(MouseButton::Left, 5, 0), 0, 0, 25, false, 0, 0},
        {Report(MouseButton::Left, 80, 25), 0, 0, 24, false, 0, 0},  // row 25 is not shown
        {Report(MouseButton::Left, 80, 24), 0, 0, 24, true, 80, 24},
        {Report(MouseButton::Left, 40, 24), 0, 0, 23, false, 0, 0},  // nor row 24 on 23 rows
        {Report(MouseButton::Left, 40, 23), 0, 0, 23, true, 40, 23},
        {Report(MouseButton::Left, 31, 9), 20, 7, 25, true, 11, 2},   // a 120x40 terminal
        {Report(MouseButton::Left, 20, 9), 20, 7, 25, false, 0, 0},   // left of the screen
        {Report(MouseButton::Left, 101, 9), 20, 7, 25, false, 0, 0},  // right of it
        {Report(MouseButton::Left, 50, 33), 20, 7, 25, false, 0, 0},  // below it
        {Report(MouseButton::Left, 65535, 65535), 20, 7, 25, false, 0, 0},
        {Report(MouseButton::WheelUp, 10, 10), 0, 0, 25, true, 10, 10},
        {Report(MouseButton::WheelDown, 10, 10), 0, 0, 25, true, 10, 10},
        {Report(MouseButton::Left, 10, 10, true), 0, 0, 25, false, 0, 0},        // released
        {Report(MouseButton::None, 10, 10, true), 0, 0, 25, false, 0, 0},        // X10's release
        {Report(MouseButton::Left, 10, 10, false, true), 0, 0, 25, false, 0, 0}, // dragged
        {Report(MouseButton::Right, 10, 10), 0, 0, 25, false, 0, 0},
        {Report(MouseButton::Middle, 10, 10), 0, 0, 25, false, 0, 0},
        {Report(MouseButton::Other, 10, 10), 0, 0, 25, false, 0, 0},
    };
    for (const auto& c : cases) {
        MouseReport m = c.report;
        const bool kept = MouseToScreen(m, c.origin_column, c.origin_row, c.shown_rows);
        EXPECT_EQ(kept, c.kept) << c.report.column << "," << c.report.row;
        if (kept) {
            EXPECT_EQ(m.column, c.column);
            EXPECT_EQ(m.row, c.row);
        }
    }
}

}  // namespace
