// Every terminal type a sysop is likely to meet, in a UTF-8 locale and in the
// C locale, at 80x25, 80x24 and 80x23: the main menu and the Global options form as
// the renderer sends them, replayed through a terminal model that behaves as
// xterm does (G1 ASCII until designated; in the C locale bytes, not UTF-8),
// show the intended frames, shade and colours; and the types that report
// the mouse get click reporting, turned on and off with the terminal.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/mouse.h"
#include "platform/program_exit.h"
#include "platform/screen_renderer.h"
#include "platform/term_caps.h"
#include "platform/term_charset.h"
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
    // Entries of eight colours for terminals that have the table.
    {"mlterm", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"mlterm3", ColorDepth::Table256, ColorDepth::EightBright, true, true},
    {"screen.xterm-256color", ColorDepth::Table256, ColorDepth::Sixteen, true, true},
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

TEST(TerminalMatrix, EveryTypeEveryLocaleEveryHeightShowsTheIntendedCells)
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
                for (const int rows : {25, 24, 23}) {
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

namespace {

// How the terminal's answer to the probe reaches the program.
enum class Arrives : std::uint8_t {
    Whole,   // in one read, after a key typed meanwhile
    Split,   // cut in the middle, across two reads
    Never,   // nothing comes within the wait
    Late,    // after the wait, among the keys
};

struct ProbeCase {
    const char* name;
    const char* term;
    bool decodes_utf8;  // the terminal model: UTF-8, or bytes as characters
    Arrives arrives;
    bool utf8;          // the program's decision
};

// In the C locale the program asks the terminal what it decodes. PuTTY
// decodes UTF-8 whatever the server's locale (and then ignores the switch to
// the line-drawing set); xterm in the C locale takes bytes as characters.
const ProbeCase ProbeCases[] = {
    {"putty answers as UTF-8", "putty", true, Arrives::Whole, true},
    {"xterm answers as UTF-8", "xterm-256color", true, Arrives::Whole, true},
    {"xterm answers as bytes", "xterm-256color", false, Arrives::Whole, false},
    {"putty answers as bytes", "putty", false, Arrives::Whole, false},
    {"answer split across reads", "putty", true, Arrives::Split, true},
    {"no answer: the locale decides", "putty", true, Arrives::Never, false},
    {"a late answer: the locale decides, the answer is no key", "putty", true, Arrives::Late, false},
};

}  // namespace

TEST(TerminalMatrix, TheCLocaleAsksTheTerminalWhatItDecodes)
{
    const Screens& screens = TheScreens();
    for (const ProbeCase& c : ProbeCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CharsetProbeWanted(false, CharsetChoice::Locale));
        TermCaps caps;
        ASSERT_TRUE(LoadTermCaps(c.term, /*utf8=*/false, caps));
        ColorEnv env;
        env.zazize_colors = "pc";
        const ColorDepth depth = DecideColorDepth(caps, env);
        ScreenRenderer r(caps, depth);
        r.Resize(80, 25);
        VtReplay t(80, 25, c.decodes_utf8);
        t.Feed(r.Begin());
        t.Feed(CharsetProbe(caps));
        const std::string answer = t.Answers();
        ASSERT_EQ(answer, c.decodes_utf8 ? "\x1b[1;2R" : "\x1b[1;3R") << "the cursor moved one column or two";

        std::deque<std::string> reads;
        switch (c.arrives) {
        case Arrives::Whole: reads = {"x" + answer}; break;
        case Arrives::Split: reads = {"x" + answer.substr(0, 3), answer.substr(3)}; break;
        case Arrives::Never:
        case Arrives::Late: reads = {"x"}; break;
        }
        // Each read gives the next piece; then nothing more comes.
        const auto read = [&reads](int) {
            if (reads.empty()) return std::string();
            std::string piece = reads.front();
            reads.pop_front();
            return piece;
        };
        KeyDecoder decoder(false);
        std::vector<KeyPress> typed;
        const std::optional<CursorPosition> got = AwaitPositionReport(decoder, typed, read, CharsetProbeWaitMs);
        const bool utf8 = DecideUtf8(false, CharsetChoice::Locale, got);
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_EQ(typed, (std::vector<KeyPress>{{'x', 0}})) << "the key typed during the wait is kept";
        if (c.arrives == Arrives::Late) {
            std::vector<KeyPress> keys;
            decoder.Feed(answer + "y", keys);
            EXPECT_EQ(keys, (std::vector<KeyPress>{{'y', 0}})) << "the late answer is no key";
        }

        r.SetUtf8(utf8);
        caps.utf8 = utf8;
        t.Feed(r.Update(screens.main_menu, false, 1, 1));
        ExpectShows(t, screens.main_menu, depth, 0, 0, &caps);
        EXPECT_EQ(t.At(4, 2).glyph, utf8 ? "\u250c" : "acs:l") << "the menu's corner";
        EXPECT_EQ(t.At(1, 0).glyph, utf8 ? "\u2591" : "acs:a") << "the shade";
        EXPECT_TRUE(t.Unknown().empty()) << t.Unknown().front();
    }
}

// The sysop's choice stands: no question asked, and in a UTF-8 locale none
// either.
TEST(TerminalMatrix, CharsetChoiceAndUtf8LocaleAskNothing)
{
    EXPECT_EQ(ChooseCharset("utf-8"), CharsetChoice::Utf8);
    EXPECT_EQ(ChooseCharset("UTF8"), CharsetChoice::Utf8);
    EXPECT_EQ(ChooseCharset("acs"), CharsetChoice::LineDrawing);
    EXPECT_EQ(ChooseCharset(""), CharsetChoice::Locale);
    EXPECT_EQ(ChooseCharset("latin1"), CharsetChoice::Locale);
    EXPECT_FALSE(CharsetProbeWanted(true, CharsetChoice::Locale));
    EXPECT_FALSE(CharsetProbeWanted(false, CharsetChoice::Utf8));
    EXPECT_FALSE(CharsetProbeWanted(false, CharsetChoice::LineDrawing));
    EXPECT_TRUE(DecideUtf8(false, CharsetChoice::Utf8, std::nullopt));
    EXPECT_FALSE(DecideUtf8(true, CharsetChoice::LineDrawing, std::nullopt));
    EXPECT_TRUE(DecideUtf8(true, CharsetChoice::Locale, std::nullopt));
    EXPECT_FALSE(DecideUtf8(false, CharsetChoice::Locale, CursorPosition{1, 3}));
    EXPECT_FALSE(DecideUtf8(false, CharsetChoice::Locale, CursorPosition{1, 1}));  // the character not shown
}
