// Every terminal type a sysop is likely to meet, in a UTF-8 locale and in the
// C locale, at 80x25 and 80x24: the main menu and the Global options form as
// the renderer sends them, replayed through a terminal model that behaves as
// xterm does (G1 ASCII until designated; in the C locale bytes, not UTF-8),
// show the intended frames, shade and colours; and the types that report
// the mouse get click reporting, turned on and off with the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mouse.h"
#include "platform/program_exit.h"
#include "platform/screen_renderer.h"
#include "platform/term_caps.h"
#include "platform/term_colors.h"
#include "shell/shell.h"
#include "shown_screen.h"
#include "test_support.h"
#include "tests/vt_replay.h"

namespace {

struct Screens {
    CellBuffer main_menu{};
    CellBuffer global_options{};
};

// The two screens, from the program itself over the presets.
const Screens& TheScreens()
{
    static const Screens screens = [] {
        Screens s;
        TempWorkDir dir;
        HeadlessScreen screen;
        StepHost host({[&] { s.main_menu = ScreenCells(); PushKeyCode(KeyCode::Enter); },
                       [&] { s.global_options = ScreenCells(); }});
        InstallHost(&host);
        try {
            RunZazIze();
        } catch (const KeyScriptEnded&) {
        }
        return s;
    }();
    return screens;
}

struct TermCase {
    const char* term;
    ColorDepth pc;        // the depth for the PC colours (the default)
    ColorDepth terminal;  // with ZAZIZE_COLORS=terminal
    bool mouse;           // click reporting turned on
    bool paste;           // bracketed paste turned on
};

// The depths follow from each entry's terminfo and its family. The mouse:
// every type whose terminfo names a mouse key or whose family reports it,
// but the Linux console (its kmous is gpm's; the console never reports a
// click itself) and VT100s and VT220s, which have none. Bracketed paste:
// where terminfo has BE or the family is known to have it (screen, rxvt and
// gnome have no BE), not on the Linux console, VT100s and VT220s.
const TermCase Terms[] = {
    {"xterm", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"xterm-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
    {"vt100", ColorDepth::Mono, ColorDepth::Mono, false, false},
    {"vt220", ColorDepth::Mono, ColorDepth::Mono, false, false},
    {"screen", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"screen-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
    {"tmux", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"tmux-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
    {"putty", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"putty-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
    {"rxvt", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"rxvt-unicode-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
    {"linux", ColorDepth::Eight, ColorDepth::Eight, false, false},
    {"konsole", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"gnome-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
    // Direct colour: RGB for the PC colours, palette slots for the
    // terminal's own (setaf 8-15 would be RGB values there).
    {"xterm-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
    {"tmux-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
    {"vte-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
    {"kitty-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
    {"konsole-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
    {"alacritty-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
    {"iterm2-direct", ColorDepth::Direct, ColorDepth::EightBright, true, true},
};

}  // namespace

TEST(TerminalMatrix, EveryTypeEveryLocaleBothHeightsShowsTheIntendedCells)
{
    const Screens& screens = TheScreens();
    ASSERT_EQ(screens.main_menu[CellOffset(8, 5)], 'M');  // " Main Menu " from column 7
    ASSERT_NE(screens.global_options, screens.main_menu);

    for (const TermCase& c : Terms) {
        for (const bool utf8 : {true, false}) {
            TermCaps caps;
            ASSERT_TRUE(LoadTermCaps(c.term, utf8, caps)) << c.term << ": no terminfo entry";
            for (const ColorChoice choice : {ColorChoice::Pc, ColorChoice::Terminal}) {
                ColorEnv env;
                env.zazize_colors = choice == ColorChoice::Pc ? "pc" : "terminal";
                const ColorDepth depth = DecideColorDepth(caps, env);
                ASSERT_EQ(depth, choice == ColorChoice::Pc ? c.pc : c.terminal) << c.term;
                const bool mouse = MouseWanted(caps, "", true);
                EXPECT_EQ(mouse, c.mouse) << c.term;
                for (const int rows : {25, 24}) {
                    SCOPED_TRACE(std::string(c.term) + (utf8 ? " UTF-8 " : " C ") + env.zazize_colors.data() +
                                 " 80x" + std::to_string(rows));
                    ScreenRenderer r(caps, depth);
                    r.SetMouse(mouse);
                    r.Resize(80, rows);
                    VtReplay t(80, rows, utf8);
                    const std::string begin = r.Begin();
                    EXPECT_EQ(begin.find(MouseOn) != std::string::npos, mouse);
                    EXPECT_EQ(r.End().find(MouseOff) != std::string::npos, mouse);
                    EXPECT_EQ(begin.find("\x1b[?2004h") != std::string::npos, c.paste);
                    EXPECT_EQ(r.End().find("\x1b[?2004l") != std::string::npos, c.paste);
                    t.Feed(begin);
                    std::string sent = r.Update(screens.main_menu, false, 1, 1);
                    t.Feed(sent);
                    ExpectShows(t, screens.main_menu, depth, 0, 0, &caps, rows);
                    const std::string form = r.Update(screens.global_options, true, 20, 4);
                    t.Feed(form);
                    sent += form;
                    ExpectShows(t, screens.global_options, depth, 0, 0, &caps, rows);
                    if (HasFatalFailure()) return;
                    if (!utf8) {
                        for (const unsigned char b : sent) ASSERT_LT(b, 0x80) << "only ASCII in the C locale";
                    }
                    EXPECT_TRUE(t.Unknown().empty()) << t.Unknown().front();
                    // The frame's corner and the shade are line drawing, not
                    // letters, wherever the terminal has the set.
                    if (!utf8 && !caps.smacs.empty()) {
                        EXPECT_EQ(t.At(4, 2).glyph, "acs:l");
                        EXPECT_EQ(t.At(1, 0).glyph, "acs:a");
                    }
                }
            }
        }
    }
}
