/*
 * Tests of ScreenRenderer, which turns a CellBuffer of 2000 character and attribute byte pairs
 * into terminal output. Its output is fed to VtReplay, a terminal emulator, and checked with
 * ExpectShows. Each renderer is built from capabilities loaded by terminal name and a ColorDepth,
 * then sized with Resize. Begin's output may be fed before the first frame, and each Update
 * returns only what differs from the previous Update. MainMenuDown records two real frames of the
 * main menu, before and after one Down, which several tests replay.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen_renderer.h"
#include "platform/term_caps.h"
#include "platform/term_colors.h"
#include "shell/pick_menu.h"
#include "shell/shell.h"
#include "shown_screen.h"
#include "test_support.h"
#include "tests/vt_replay.h"

namespace {

TermCaps Caps(const char* term, bool utf8 = true)
{
    TermCaps caps;
    // A terminal name that fails to load fails the calling test, but the capabilities are still
    // returned so the test can run on.
    EXPECT_TRUE(LoadTermCaps(term, utf8, caps)) << term;
    return caps;
}

// The main menu over the shaded background, before and after one Down.
std::pair<CellBuffer, CellBuffer> MainMenuDown()
{
    HeadlessScreen screen;
    // The whole screen is filled with shade character 0xB0 in attribute 0x7F, the background the
    // menu is drawn over.
    for (int row = 1; row <= 25; ++row) WriteAt(1, row, 0x7F, std::string(80, '\xB0'));
    PickMenu m;
    m.Init();
    m.SetBounds(3, 5, 25, 15);
    m.SetColors(15, 1, 15, 2, 15);
    m.SetFrameStyle(1);
    for (const auto& item : MainMenuItems) m.AddItem(item.View());
    CellBuffer before{}, after{};
    // The first callback stores the screen and pushes Down. The second stores the screen again and
    // pushes Enter.
    StepHost host({[&] { before = ScreenCells(); PushKeyCode(KeyCode::Down); },
                   [&] { after = ScreenCells(); PushKeyCode(KeyCode::Enter); }});
    InstallHost(&host);
    m.Run(" Main Menu ");
    m.Done(false);
    return {before, after};
}

}  // namespace

// The byte budgets differ by colour depth: 64 for sixteen colours, 100 for the 256-colour table
// and 160 for direct colour, whose colour sequences are longest.
TEST(ScreenRenderer, OneDownInTheMainMenuSendsTwoShortRows)
{
    const auto [before, after] = MainMenuDown();
    struct Case {
        const char* term;
        ColorDepth depth;
        std::size_t budget;
    };
    for (const Case c : {Case{"xterm-256color", ColorDepth::Table256, 100}, Case{"tmux-256color", ColorDepth::Table256, 100},
                         Case{"screen-256color", ColorDepth::Table256, 100}, Case{"xterm-256color", ColorDepth::Sixteen, 64},
                         Case{"xterm-256color", ColorDepth::Direct, 160}}) {
        ScreenRenderer r(Caps(c.term), c.depth);
        VtReplay t(80, 25);
        r.Resize(80, 25);
        t.Feed(r.Begin());
        // The full first frame is fed before the Down frame, so the Down output is measured only
        // as a change against it.
        t.Feed(r.Update(before, false, 1, 1));
        ExpectShows(t, before, c.depth);
        const std::string down = r.Update(after, false, 1, 1);
        t.Feed(down);
        ExpectShows(t, after, c.depth);
        EXPECT_LE(down.size(), c.budget) << c.term << " depth " << static_cast<int>(c.depth);
        // Updating with the same frame a second time must produce an empty string.
        EXPECT_TRUE(r.Update(after, false, 1, 1).empty()) << "nothing changed, nothing sent";
    }
}

TEST(ScreenRenderer, RandomChangesAlwaysEndInTheRightScreen)
{
    // A fixed seed makes every run draw the same sequence of changes.
    std::mt19937 rng(1234);
    struct Case {
        const char* term;
        ColorDepth depth;
        int cols, rows;
    };
    for (const Case c : {Case{"xterm-256color", ColorDepth::Table256, 80, 25}, Case{"xterm", ColorDepth::EightBright, 80, 25},
                         Case{"linux", ColorDepth::Eight, 80, 25}, Case{"xterm-256color", ColorDepth::Sixteen, 100, 30},
                         Case{"xterm-256color", ColorDepth::Direct, 80, 25}, Case{"vt100", ColorDepth::Mono, 80, 25}}) {
        ScreenRenderer r(Caps(c.term), c.depth);
        VtReplay t(c.cols, c.rows);
        r.Resize(c.cols, c.rows);
        t.Feed(r.Begin());
        CellBuffer cells{};
        for (int round = 0; round < 200; ++round) {
            const int changes = static_cast<int>(rng() % 40);
            for (int k = 0; k < changes; ++k) {
                // Each change picks a cell from 0 to 1999 and a run of 0 to 11 cells, cut off at
                // the last cell. The character is at offset cell*2 and the attribute at cell*2+1.
                const std::size_t cell = rng() % 2000;
                const int run = static_cast<int>(rng() % 12);
                for (int j = 0; j < run && cell + j < 2000; ++j) {
                    const std::size_t at = (cell + static_cast<std::size_t>(j)) * 2;
                    cells[at] = static_cast<std::uint8_t>(rng() % 3 == 0 ? ' ' : rng() % 256);
                    cells[at + 1] = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0x1F : rng() % 128);
                }
            }
            t.Feed(r.Update(cells, false, 1, 1));
            // The last two arguments are (cols-80)/2 and (rows-25)/2: 10 and 2 for the 100 by 30
            // terminal, 0 for the rest.
            ExpectShows(t, cells, c.depth, (c.cols - 80) / 2, (c.rows - 25) / 2);
            // The test stops at the first fatal failure so that the remaining rounds don't repeat
            // it.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ScreenRenderer, WithoutColoursTheBarIsReverseVideo)
{
    const auto [before, after] = MainMenuDown();
    ScreenRenderer r(Caps("vt100"), ColorDepth::Mono);
    ASSERT_TRUE(r.Monochrome());
    VtReplay t(80, 25);
    r.Resize(80, 25);
    t.Feed(r.Update(before, false, 1, 1));
    t.Feed(r.Update(after, false, 1, 1));
    // VtReplay::At takes a zero-based row and then a zero-based column, so (6,5) is row 7, column
    // 6.
    EXPECT_TRUE(t.At(6, 5).reverse);   // the bar on row 7
    EXPECT_FALSE(t.At(5, 5).reverse);  // the row it left
    EXPECT_FALSE(t.At(5, 5).underline);
}

TEST(ScreenRenderer, WithoutUtf8BoxesUseTheLineDrawingSet)
{
    const auto [before, after] = MainMenuDown();
    ScreenRenderer r(Caps("xterm-256color", /*utf8=*/false), ColorDepth::Table256);
    VtReplay t(80, 25);
    r.Resize(80, 25);
    t.Feed(r.Begin());
    const std::string out = r.Update(before, false, 1, 1);
    t.Feed(out);
    // Without UTF-8, box characters must reach the terminal as line-drawing-set codes, so no byte
    // of 0x80 or above may appear.
    for (unsigned char ch : out) EXPECT_LT(ch, 0x80) << "only ASCII is sent";
    EXPECT_EQ(t.At(4, 2).glyph, "acs:l");  // ┌
    EXPECT_EQ(t.At(4, 3).glyph, "acs:q");  // ─
    EXPECT_EQ(t.At(5, 2).glyph, "acs:x");  // │
    // The background shade 0xB0 maps to the line-drawing set's 'a'.
    EXPECT_EQ(t.At(0, 0).glyph, "acs:a");  // ░
    EXPECT_EQ(t.At(5, 5).glyph, "G");
}

TEST(ScreenRenderer, TooSmallShowsANoticeThenTheWholeScreenAgain)
{
    const auto [before, after] = MainMenuDown();
    ScreenRenderer r(Caps("xterm-256color"), ColorDepth::Table256);
    // 60 by 20 is below the 80 by 23 the notice asks for, so Update sends the notice in place of
    // the screen.
    r.Resize(60, 20);
    VtReplay small(60, 20);
    const std::string notice = r.Update(before, false, 1, 1);
    small.Feed(notice);
    // The notice, word-wrapped short of the last column.
    const std::string rows[] = {small.Row(1), small.Row(2), small.Row(3)};
    // Each row read back is 60 columns wide, so the expected text is padded with spaces to 60.
    EXPECT_EQ(rows[0], "ZazIze needs a terminal of at least 80x23; this one is" + std::string(6, ' '));
    EXPECT_EQ(rows[1], "60x20. Please enlarge it, or press Ctrl+C to leave without" + std::string(2, ' '));
    EXPECT_EQ(rows[2], "saving." + std::string(53, ' '));
    // While the size stays too small, a changed frame still sends nothing.
    EXPECT_TRUE(r.Update(after, false, 1, 1).empty());  // nothing more while too small
    // After the resize, the whole frame is sent again, which is why a new emulator with no earlier
    // output ends up showing it completely.
    r.Resize(80, 25);
    VtReplay t(80, 25);
    t.Feed(r.Update(after, false, 1, 1));
    ExpectShows(t, after, ColorDepth::Table256);
}

TEST(ScreenRenderer, CursorIsPlacedAndShownOnlyWhenVisible)
{
    TermCaps caps = Caps("xterm-256color");
    ScreenRenderer r(caps, ColorDepth::Table256);
    r.Resize(80, 25);
    CellBuffer cells{};
    (void)r.Update(cells, false, 1, 1);
    const std::string shown = r.Update(cells, true, 28, 5);
    // The cursor is placed at column 28, row 5, counting from 1. MoveTo takes the zero-based row
    // and then the column, giving (4, 27).
    EXPECT_NE(shown.find(caps.MoveTo(4, 27)), std::string::npos);
    EXPECT_NE(shown.find(caps.cnorm), std::string::npos);
    const std::string hidden = r.Update(cells, false, 28, 5);
    // With no cell changed and the cursor hidden, the output is exactly the hide sequence.
    EXPECT_EQ(hidden, caps.civis);
}

TEST(MonoStyle, HighlightsDifferFromTheirNormalRows)
{
    struct Case {
        std::uint8_t normal, high;
    };
    // Main menu, list editors, edited field (selected value and text).
    for (const Case c : {Case{0x1F, 0x2F}, Case{0x2F, 0x3F}, Case{0x30, 0x03}}) {
        // Each highlighted attribute must differ from its normal one in reverse or underline,
        // since colour can't tell them apart here.
        const MonoLook a = MonoStyle(c.normal), b = MonoStyle(c.high);
        EXPECT_TRUE(a.reverse != b.reverse || a.underline != b.underline) << std::hex << int(c.normal);
    }
    // The closing screen's plain text stays plain.
    const MonoLook plain = MonoStyle(0x07);
    EXPECT_FALSE(plain.reverse || plain.underline || plain.bold);
}

TEST(ColorDepth, DecidedFromTheTerminalTypeAndTheEnvironment)
{
    struct Case {
        const char* term;
        const char* colorterm;
        const char* no_color;
        const char* choice;
        ColorDepth depth;
    };
    using D = ColorDepth;
    for (const Case c : {
             // The PC palette by default: the 256-colour table where terminfo
             // has it, or the family is known to have it whatever TERM says.
             Case{"xterm-256color", "", "", "", D::Table256},
             Case{"screen", "", "", "", D::Table256},
             Case{"xterm", "", "", "", D::Table256},
             Case{"putty", "", "", "", D::Table256},
             Case{"tmux-256color", "truecolor", "", "", D::Direct},
             Case{"screen", "24BIT", "", "", D::Direct},
             // The Linux console: eight colours, bright as bold, VGA palette already.
             Case{"linux", "", "", "", D::Eight},
             Case{"linux", "", "", "terminal", D::Eight},
             // The terminal's own colours.
             Case{"xterm-256color", "truecolor", "", "terminal", D::Sixteen},
             Case{"screen", "", "", "terminal", D::EightBright},
             // Monochrome: asked for, or a terminal without colours.
             Case{"xterm-256color", "", "1", "", D::Mono},
             Case{"xterm-256color", "truecolor", "", "MONO", D::Mono},
             Case{"vt100", "truecolor", "", "pc", D::Mono},
             // The program's own variable wins over NO_COLOR; an empty NO_COLOR is unset.
             Case{"xterm-256color", "", "1", "pc", D::Table256},
             Case{"xterm-256color", "", "", "", D::Table256},
             // A value it does not know leaves the default.
             Case{"xterm-256color", "", "", "vga", D::Table256},
         }) {
        TermCaps caps = Caps(c.term);
        // The three fields hold COLORTERM, NO_COLOR and ZAZIZE_COLORS, in the order the failure
        // message prints them.
        ColorEnv env{c.colorterm, c.no_color, c.choice};
        EXPECT_EQ(DecideColorDepth(caps, env), c.depth)
            << c.term << " COLORTERM=" << c.colorterm << " NO_COLOR=" << c.no_color << " ZAZIZE_COLORS=" << c.choice;
    }
}

TEST(ColorDepth, PcColoursAreTheirNearestFixedTableEntries)
{
    // Black and white are the cube's, not the theme's 0 and 15; the greys
    // come from the grey ramp.
    const std::array<int, 16> expected = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    // PcTable256 maps each of the 16 PC colours to an index in the 256-colour table.
    for (std::size_t c = 0; c < 16; ++c) EXPECT_EQ(PcTable256()[c], expected[c]) << "PC colour " << c;
    EXPECT_EQ(Table256Rgb(16), 0x000000u);
    EXPECT_EQ(Table256Rgb(231), 0xFFFFFFu);
    EXPECT_EQ(Table256Rgb(248), 0xA8A8A8u);
    // Index 130 sits in the colour cube at 130-16 = 114 = 3*36 + 1*6 + 0. With levels 0, 95, 135
    // and 175, that gives red 175 (0xAF), green 95 (0x5F) and blue 0. Likewise, 248 is step 16 of
    // the grey ramp, 8 + 10*16 = 168 (0xA8).
    EXPECT_EQ(Table256Rgb(130), 0xAF5F00u);
}

TEST(ColorDepth, BrightForegroundsOnEightColoursAreSgr90To97)
{
    HeadlessScreen screen;
    // In 0x7F, foreground F is bright white, sent as SGR 97, and background 7 is sent as 47. In
    // 0x17, foreground 7 gives 37 and background 1 (blue) gives 44.
    WriteAt(1, 1, 0x7F, "a");  // white on light grey
    WriteAt(2, 1, 0x17, "b");  // light grey on blue
    ScreenRenderer r(Caps("screen"), ColorDepth::EightBright);
    r.Resize(80, 25);
    const std::string out = r.Update(ScreenCells(), false, 1, 1);
    EXPECT_NE(out.find("\x1b[97;47ma"), std::string::npos);
    EXPECT_NE(out.find("\x1b[37;44mb"), std::string::npos);
    // Bright foregrounds must use the 90 to 97 range, never bold.
    EXPECT_EQ(out.find("\x1b[1m"), std::string::npos) << "no bold";
}

namespace {

TermCaps WithoutRepeat(TermCaps caps)
{
    // Clearing the repeat format gives a renderer that writes every cell, to compare against one
    // that repeats.
    caps.rep_format.clear();
    return caps;
}

}  // namespace

TEST(ScreenRenderer, RunsOfOneCellAreRepeatedByTheTerminal)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> rows;  // row, then cells as "char attr" pairs of bytes
        bool utf8;
        int repeats;  // REP sequences expected
        bool multibyte = true;
    };
    // row concatenates each pattern count times into one row of cell bytes.
    const auto row = [](std::initializer_list<std::pair<std::string, int>> runs) {
        std::string cells;
        for (const auto& [pattern, count] : runs)
            for (int k = 0; k < count; ++k) cells += pattern;
        return cells;
    };
    // Each pattern is two bytes: the character and then its attribute.
    const std::string shade = "\xB0\x7F", white = "x\x1F", green = "x\x2F", frame = "\xC4\x1F";
    const Case cases[] = {
        {"a row of 80 identical cells", {{1, row({{shade, 80}})}}, true, 1},
        {"runs broken by a changed attribute", {{2, row({{white, 30}, {green, 30}, {white, 20}})}}, true, 3},
        {"a run that ends at the right margin", {{3, row({{white, 20}, {shade, 60}})}}, true, 2},
        {"a run of one and a run of two do not pay", {{4, row({{"a\x1F", 1}, {"b\x1F", 2}, {"c\x1F", 1}, {"d\x1F", 2}})}}, true, 0},
        {"a multi-byte character twice pays", {{5, row({{"a\x1F", 1}, {shade, 3}, {"b\x1F", 1}})}}, true, 1},
        {"line drawing without UTF-8", {{6, row({{frame, 40}})}}, false, 1},
        {"the bottom row, last cell included", {{25, row({{shade, 80}})}}, true, 1},
        {"inside tmux only single bytes", {{7, row({{shade, 40}, {white, 40}})}}, true, 1, false},
    };
    for (const Case& c : cases) {
        HeadlessScreen screen;
        for (const auto& [r, cells] : c.rows)
            std::copy(cells.begin(), cells.end(), ScreenCells().begin() + CellOffset(1, r));
        TermCaps caps = Caps("xterm-256color", c.utf8);
        // When rep_multibyte is false, the tmux case repeats only its run of 'x' cells and not the
        // shade run, giving one repeat.
        caps.rep_multibyte = c.multibyte;
        // The test only means something if these capabilities can repeat.
        ASSERT_FALSE(caps.RepeatLast(5).empty());
        ScreenRenderer with(caps, ColorDepth::Table256), without(WithoutRepeat(caps), ColorDepth::Table256);
        VtReplay a(80, 25), b(80, 25);
        a.Feed(with.Update(ScreenCells(), false, 1, 1));
        b.Feed(without.Update(ScreenCells(), false, 1, 1));
        EXPECT_EQ(a.Repeats(), c.repeats) << c.what;
        EXPECT_EQ(b.Repeats(), 0) << c.what;
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                const auto& x = a.At(r, col);
                const auto& y = b.At(r, col);
                // The repeating and plain renderers must leave the same glyph and colours in every
                // cell.
                ASSERT_TRUE(x.glyph == y.glyph && x.fg == y.fg && x.bg == y.bg) << c.what << " at " << col + 1 << "," << r + 1;
            }
        if (c.utf8) {
            ExpectShows(a, ScreenCells(), ColorDepth::Table256);
        } else {
            // Row index 5 is row 6, and column index 39 is the 40th cell, the last of the 40-cell
            // frame run.
            EXPECT_EQ(a.At(5, 39).glyph, "acs:q") << c.what;  // the last of the run
        }
    }
}

TEST(ScreenRenderer, RepeatingChangesNothingButTheBytes)
{
    // The same random screens through a terminal with REP and one without.
    std::mt19937 rng(99);
    const TermCaps caps = Caps("xterm-256color");
    ScreenRenderer with(caps, ColorDepth::Table256), without(WithoutRepeat(caps), ColorDepth::Table256);
    VtReplay a(80, 25), b(80, 25);
    CellBuffer cells{};
    std::size_t bytes_with = 0, bytes_without = 0;
    for (int round = 0; round < 200; ++round) {
        const int changes = static_cast<int>(rng() % 20);
        for (int k = 0; k < changes; ++k) {
            const std::size_t at = rng() % 2000;
            const int run = static_cast<int>(rng() % 40);
            // Half the runs use the shade and two thirds use attribute 0x7F, so long runs of equal
            // cells are common and repeating gets used.
            const auto ch = static_cast<std::uint8_t>(rng() % 2 ? 0xB0 : rng() % 256);
            const auto attr = static_cast<std::uint8_t>(rng() % 3 ? 0x7F : rng() % 128);
            for (int j = 0; j < run && at + static_cast<std::size_t>(j) < 2000; ++j) {
                cells[(at + static_cast<std::size_t>(j)) * 2] = ch;
                cells[(at + static_cast<std::size_t>(j)) * 2 + 1] = attr;
            }
        }
        const std::string x = with.Update(cells, false, 1, 1), y = without.Update(cells, false, 1, 1);
        bytes_with += x.size();
        bytes_without += y.size();
        a.Feed(x);
        b.Feed(y);
        ExpectShows(a, cells, ColorDepth::Table256);
        ExpectShows(b, cells, ColorDepth::Table256);
        if (HasFatalFailure()) return;
    }
    // Over all 200 rounds, repeating must send fewer bytes than writing every cell.
    EXPECT_LT(bytes_with, bytes_without);
}
