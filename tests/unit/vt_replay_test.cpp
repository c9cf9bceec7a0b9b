// The terminal model that tests replay a program's output into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vt_replay.h"

namespace {

std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

TEST(VtReplayModel, FollowsTheCharactersOnTheScreen)
{
    const std::string row_of_x(80, 'x');
    const struct {
        const char* what;
        std::string bytes;
        int row;
        std::string text;  // the row, trailing blanks left out
        int cursor_row, cursor_column;
    } cases[] = {
        {"addressing", "\x1b[3;5HAB", 3, "    AB", 3, 7},
        {"home by default", "\x1b[2;2H\x1b[HC", 1, "C", 1, 2},
        {"relative motion", "\x1b[2;10H\x1b[3D\x1b[BZ\x1b[2AY\x1b[4G!", 1, "   !   Y", 1, 5},
        {"UTF-8, one cell a character", "\x1b[1;1H\xe2\x96\x91\xe2\x94\x80x", 1, "░─x", 1, 4},
        {"colours and modes change no character",
         "\x1b[?1049h\x1b[22;0;0t\x1b(B\x1b[m\x1b[38;5;15;48;5;7mA\x1b[97;47mB\x1b[?25l\x1b[?12l\x1b[?25h\x1b[?1h\x1b=",
         1, "AB", 1, 3},
        {"erase to the line's end", row_of_x + "\x1b[1;3H\x1b[K", 1, "xx", 1, 3},
        {"erase characters", row_of_x + "\x1b[1;3H\x1b[4X", 1, "xx    " + row_of_x.substr(6), 1, 3},
        {"erase the screen", row_of_x + "\x1b[H\x1b[2J", 1, "", 1, 1},
        {"erase below", row_of_x + row_of_x + "\x1b[1;79H\x1b[J", 2, "", 1, 79},
        {"the last column waits to wrap", row_of_x, 2, "", 1, 80},
        {"then wraps", row_of_x + "ab", 2, "ab", 2, 3},
        {"CR LF", "ab\r\ncd", 2, "cd", 2, 3},
        {"scrolls at the bottom", "top\x1b[25;1H\nend", 24, "", 25, 4},
        {"broken UTF-8", "\xe2\x96" "a", 1, "\xef\xbf\xbd" "a", 1, 3},
    };
    for (const auto& c : cases) {
        VtReplay v;
        v.Feed(c.bytes);
        EXPECT_EQ(Trimmed(v.Row(c.row)), c.text) << c.what;
        EXPECT_EQ(v.CursorRow(), c.cursor_row) << c.what;
        EXPECT_EQ(v.CursorColumn(), c.cursor_column) << c.what;
        EXPECT_TRUE(v.Unknown().empty()) << c.what;
        EXPECT_TRUE(v.AtRest()) << c.what;
    }

    VtReplay scrolled;
    scrolled.Feed("top\x1b[25;1H\nend");
    EXPECT_EQ(Trimmed(scrolled.Row(25)), "end");
    EXPECT_EQ(Trimmed(scrolled.Row(1)), "");  // "top" went off the top

    VtReplay odd;
    odd.Feed("\x1b[5iA\x1b[?5W");
    EXPECT_EQ(Trimmed(odd.Row(1)), "A");
    EXPECT_EQ(odd.Unknown(), (std::vector<std::string>{"CSI 5i", "CSI ?5W"}));
    odd.Feed("\x1b[1");
    EXPECT_FALSE(odd.AtRest());
}

TEST(VtReplayModel, KeepsColoursAttributesLineDrawingAndRepeats)
{
    VtReplay v;
    v.Feed("\x1b[1;1H\x1b[0;1;7;4;31;42mA\x1b[22;27;24;39;49mB"
           "\x1b[38;5;231;48;2;170;0;170mC\x1b[97;104mD"
           "\x1b(0q\x1b[3bx\x1b(B\x0eq\x0f\xe2\x96\x91\x1b[2b"
           "\x1b[44m\x1b[2;1H\x1b[2X");
    const auto& a = v.At(0, 0);
    EXPECT_EQ(a.glyph, "A");
    EXPECT_TRUE(a.bold && a.reverse && a.underline);
    EXPECT_EQ(a.fg, 1);
    EXPECT_EQ(a.bg, 2);
    const auto& b = v.At(0, 1);
    EXPECT_FALSE(b.bold || b.reverse || b.underline);
    EXPECT_EQ(b.fg, -1);
    EXPECT_EQ(b.bg, -1);
    EXPECT_EQ(v.At(0, 2).fg, 231);
    EXPECT_EQ(v.At(0, 2).bg, 0x1AA00AA);
    EXPECT_EQ(v.At(0, 3).fg, 15);
    EXPECT_EQ(v.At(0, 3).bg, 12);
    // SO shifts to G1, which is ASCII until designated, as in xterm.
    const char* const line[] = {"acs:q", "acs:q", "acs:q", "acs:q", "acs:x", "q", "\xe2\x96\x91", "\xe2\x96\x91",
                                "\xe2\x96\x91"};
    for (int col = 0; col < 9; ++col) EXPECT_EQ(v.At(0, 4 + col).glyph, line[col]) << "column " << 5 + col;
    EXPECT_EQ(v.Repeats(), 2);
    // Erased cells take the background in use.
    EXPECT_EQ(v.At(1, 0).glyph, " ");
    EXPECT_EQ(v.At(1, 0).bg, 4);
    EXPECT_EQ(v.At(1, 2).bg, -1);
    EXPECT_TRUE(v.Unknown().empty());

    // G1 designated as the line-drawing set; bytes read one a character, as
    // xterm does in the C locale.
    VtReplay bytes(80, 25, false);
    bytes.Feed("\x1b)0\x0eqAx\x0fq\xe9");
    EXPECT_EQ(bytes.At(0, 0).glyph, "acs:q");
    EXPECT_EQ(bytes.At(0, 1).glyph, "A");
    EXPECT_EQ(bytes.At(0, 2).glyph, "acs:x");
    EXPECT_EQ(bytes.At(0, 3).glyph, "q");
    EXPECT_EQ(bytes.At(0, 4).glyph, "\xc3\xa9");
}

// Asked where the cursor is (DSR 6), the model answers as xterm does; a
// character of two UTF-8 bytes moves the cursor one column in UTF-8 and two
// where bytes are characters.
TEST(VtReplayModel, AnswersWhereTheCursorIs)
{
    for (const bool utf8 : {true, false}) {
        VtReplay t(80, 25, utf8);
        t.Feed("\x1b[5;10H\xc2\xa2\x1b[6n\x1b[5n");
        EXPECT_EQ(t.Answers(), utf8 ? "\x1b[5;11R" : "\x1b[5;12R");
    }
}
