/*
 * Tests of the screen primitives, the key queue and the console layer, each run on a fresh
 * HeadlessScreen so no state leaks from one test to the next. Drawing goes through WriteAt,
 * DrawBox and DrawShadow. The result is read back with ScreenText and AttrsAre, which take the row
 * first and then a column range, and with CharAt and AttrAt, which take the column first. Key
 * tests fill the queue with PushKey and drain it with ReadKeyCode, NextKey or ReadKey, which
 * throws KeyScriptEnded once the queue is empty.
 */
#include <gtest/gtest.h>

#include "screen/primitives.h"
#include "test_support.h"

TEST(WriteAt, EmptyTextChangesNothingAndLongTextWrapsToNextRow)
{
    HeadlessScreen screen;
    const CellBuffer before = ScreenCells();
    // An empty string must leave every cell exactly as it was captured, attributes included.
    WriteAt(10, 10, 0x1F, "");
    EXPECT_EQ(ScreenCells(), before);

    // Five characters from column 78 fill columns 78 to 80 with ABC, then wrap to columns 1 and 2
    // of row 11, so column 3 of row 11 keeps its zero.
    WriteAt(78, 10, 0x4E, "ABCDE");
    EXPECT_EQ(ScreenText(10, 78, 80), "ABC");
    EXPECT_EQ(ScreenText(11, 1, 2), "DE");
    EXPECT_TRUE(AttrsAre(10, 78, 80, 0x4E));
    EXPECT_TRUE(AttrsAre(11, 1, 2, 0x4E));
    EXPECT_EQ(CharAt(3, 11), 0);
}

TEST(WriteAt, StopsAtTheEndOfTheScreen)
{
    HeadlessScreen screen;
    // X lands in column 79 and Y in column 80 of the last row; Z has no cell left and is dropped
    // rather than written at the start of the buffer.
    WriteAt(79, 25, 0x07, "XYZ");
    EXPECT_EQ(ScreenText(25, 79, 80), "XY");
    EXPECT_EQ(ScreenCells()[0], 0);  // nothing wrapped round to the top
}

TEST(DrawBox, MainMenuBoxInStyleOne)
{
    HeadlessScreen screen;
    // The box spans columns 3 to 25 and rows 5 to 15, 23 cells wide. The title starts in column 7,
    // after the corner, two rules and the opening mark.
    DrawBox(3, 5, 25, 15, 0x1F, 15, 1, " Main Menu ");
    EXPECT_EQ(ScreenText(5, 3, 25), "┌──┤ Main Menu ├──────┐");
    EXPECT_TRUE(AttrsAre(5, 3, 25, 0x1F));
    for (int row = 6; row <= 14; ++row) {
        EXPECT_EQ(ScreenText(row, 3, 25), "│                     │") << "row " << row;
        EXPECT_TRUE(AttrsAre(row, 3, 25, 0x1F));
    }
    EXPECT_EQ(ScreenText(15, 3, 25), "└─────────────────────┘");
    // The columns just outside the box on either side must stay untouched.
    EXPECT_EQ(CharAt(2, 5), 0);
    EXPECT_EQ(CharAt(26, 5), 0);
}

TEST(DrawBox, StyleThreeMixesSingleCornersWithDoubleSidesAndEmptyTitleKeepsItsMarks)
{
    HeadlessScreen screen;
    // Style 3 gives single-line corners with double rules and sides. The title marks still take
    // columns 4 and 5 even when there is no title text between them.
    DrawBox(1, 1, 10, 3, 0x3F, 0x0F, 3, "");
    EXPECT_EQ(ScreenText(1, 1, 10), "┌══┤├════┐");
    EXPECT_EQ(ScreenText(2, 1, 10), "║        ║");
    EXPECT_EQ(ScreenText(3, 1, 10), "└════════┘");
}

TEST(DrawBox, TitleTakesTheFrameBackground)
{
    struct Case {
        std::uint8_t frame;
        std::uint8_t title;
    };
    // The first five frame attributes expect the title in the frame attribute itself. 0xCF and
    // 0xC9E expect 0x7F instead.
    for (const Case c : {Case{0x3F, 0x3F}, Case{0x2F, 0x2F}, Case{0x7F, 0x7F}, Case{0x1F, 0x1F},
                         Case{0x0F, 0x0F}, Case{0xCF, 0x7F}, Case{0x9E, 0x7F}}) {
        HeadlessScreen screen;
        DrawBox(10, 10, 30, 12, c.frame, 0x0F, 3, "Title");
        EXPECT_EQ(ScreenText(10, 14, 18), "Title");
        EXPECT_TRUE(AttrsAre(10, 14, 18, c.title)) << std::hex << int(c.frame);
        // Column 13 is the opening mark, one left of the title's first column, 14 (left edge 10
        // plus 4).
        EXPECT_EQ(AttrAt(13, 10), c.frame);  // the opening mark keeps the frame attribute
    }
}

TEST(DrawBox, LongTitleRunsOverTheCorner)
{
    HeadlessScreen screen;
    // The box's right edge is column 8, but the seven title characters fill columns 5 to 11 and
    // the closing mark lands in column 12; nothing clips them.
    DrawBox(1, 1, 8, 3, 0x1F, 15, 1, "ABCDEFG");
    EXPECT_EQ(ScreenText(1, 1, 12), "┌──┤ABCDEFG├");
}

TEST(DrawShadow, DarkensAttributesOnlyAndNotOnMonochrome)
{
    HeadlessScreen screen;
    for (int row = 1; row <= 25; ++row) WriteAt(1, row, 0x7F, std::string(80, 'x'));
    // For a box at columns 3 to 25 and rows 5 to 15, the shadow covers columns 26 and 27 on rows 6
    // to 16, plus row 16 from column 5. Only the attribute changes, to 0x08; the 'x' characters
    // stay.
    DrawShadow(3, 5, 25, 15);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const bool right = (col == 26 || col == 27) && row >= 6 && row <= 16;
            const bool below = row == 16 && col >= 5 && col <= 27;
            EXPECT_EQ(AttrAt(col, row), right || below ? 0x08 : 0x7F) << col << "," << row;
            EXPECT_EQ(CharAt(col, row), 'x');
        }
}

TEST(DrawShadow, MonochromeDisplayDrawsNone)
{
    HeadlessScreen screen(/*monochrome=*/true);
    WriteAt(1, 16, 0x7F, std::string(80, 'x'));
    const CellBuffer before = ScreenCells();
    DrawShadow(3, 5, 25, 15);
    EXPECT_EQ(ScreenCells(), before);
}

TEST(SaveScreen, RestoreBringsBackTheSameBytesAndKeepLeavesTheSlotFilled)
{
    HeadlessScreen screen;
    WriteAt(1, 1, 0x17, "before");
    const CellBuffer before = ScreenCells();
    SaveScreen();
    DrawBox(1, 1, 80, 25, 0x3F, 15, 3, "x");
    // RestoreScreenKeep puts the saved bytes back but leaves the slot filled, so a later
    // RestoreScreen can restore the same screen again.
    RestoreScreenKeep();
    EXPECT_EQ(ScreenCells(), before);
    EXPECT_TRUE(ScreenSaved());
    WriteAt(1, 1, 0x4F, "drawn again");
    // RestoreScreen restores and then empties the slot.
    RestoreScreen();
    EXPECT_EQ(ScreenCells(), before);
    EXPECT_FALSE(ScreenSaved());
}

TEST(CursorShape, HideAndShow)
{
    HeadlessScreen screen;
    HideCursor();
    EXPECT_FALSE(CursorShown());
    ShowCursor();
    EXPECT_TRUE(CursorShown());
}

TEST(ReadKeyCode, CharactersAsThemselvesExtendedKeysAsScanTimesHundred)
{
    HeadlessScreen screen;
    struct Case {
        KeyPress key;
        int code;
    };
    // Keys with a lead byte of 0 or 0xE0 and a nonzero scan code become scan times 100, so F10
    // (scan 68) gives 6800. Any other lead byte is returned as itself. 0xE0 with scan 0 is
    // expected to give 0.
    const Case cases[] = {
        {{0, 68}, 6800},    // F10
        {{0, 83}, 8300},    // keypad Del
        {{0xE0, 83}, 8300}, // grey Del
        {{0xE0, 72}, 7200}, // grey Up
        {{'a', 30}, 97},     {{13, 28}, 13}, {{27, 1}, 27},
        {{0xE0, 0}, 0},     // character 224 typed with Alt on the keypad
        {{0x82, 0}, 0x82},  // é
    };
    for (const Case& c : cases) PushKey(c.key);
    for (const Case& c : cases) EXPECT_EQ(ReadKeyCode(), c.code);
    // Once every pushed key is read, the next read throws instead of blocking.
    EXPECT_THROW(ReadKeyCode(), KeyScriptEnded);
}

// The key queue keeps the order of the keys typed while it wraps round and
// grows, takes 4096 waiting keys (a long paste arrives whole) and drops
// the ones after.
TEST(KeyQueue, KeepsTheOrderWhileItGrowsAndHoldsAPasteOf4096Keys)
{
    HeadlessScreen screen;
    // Keys cycle through the bytes 32 to 231, so each key's order in the queue can be checked.
    const auto key = [](unsigned n) { return KeyPress{static_cast<std::uint8_t>(n % 200 + 32), 0}; };
    unsigned pushed = 0, read = 0;
    // Each round pushes 7 keys and reads 5. After 40 rounds, 280 keys have been pushed and 200
    // read, leaving 80 waiting while the ring has wrapped.
    for (int round = 0; round < 40; ++round) {  // a few waiting, a few read: the ring wraps
        for (int i = 0; i < 7; ++i) PushKey(key(pushed++));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(NextKey(), key(read++));
    }
    while (pushed - read < 4096) PushKey(key(pushed++));
    EXPECT_EQ(QueuedKeys(), 4096u);
    // With 4096 keys already waiting, this key is discarded and the count stays put.
    PushKey(KeyPress{'!', 0});  // no room: dropped
    EXPECT_EQ(QueuedKeys(), 4096u);
    while (read < pushed) ASSERT_EQ(NextKey(), key(read++)) << read;
    EXPECT_EQ(QueuedKeys(), 0u);
}

TEST(Console, ReadKeyGivesZeroThenScanCode)
{
    HeadlessScreen screen;
    PushKey({0, 72});
    PushKey({'x', 45});
    EXPECT_TRUE(KeyPressed());
    // An extended key comes out in two reads: 0 first, then its scan code. 'x' is returned alone,
    // and its scan code 45 is never seen.
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed());  // the scan code is still owed
    EXPECT_EQ(ReadKey(), 72);
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_FALSE(KeyPressed());
}

TEST(Console, WritesWrapsAndScrollsInTheTextAttribute)
{
    HeadlessScreen screen;
    SetTextAttr(0x07);
    ClrScr();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    TextColor(15);
    TextBackground(1);
    // Foreground 15 goes in the low nibble and background 1 in the high nibble, giving 0x1F.
    EXPECT_EQ(TextAttr(), 0x1F);
    for (int i = 1; i <= 25; ++i) ConsoleWriteLn("line " + std::to_string(i));
    // 25 line breaks from row 1 scroll the first line off the top.
    EXPECT_EQ(ScreenText(1, 1, 6), "line 2");
    EXPECT_EQ(ScreenText(24, 1, 7), "line 25");
    EXPECT_EQ(WhereY(), 25);
    EXPECT_TRUE(AttrsAre(25, 1, 80, 0x1F));  // the new bottom row is cleared in the text attribute
    // 'a' goes in column 79 and 'b' in column 80. 'c' wraps to column 1 of row 4, which leaves the
    // cursor at column 2.
    GotoXY(79, 3);
    ConsoleWrite("abc");
    EXPECT_EQ(ScreenText(3, 79, 80), "ab");
    EXPECT_EQ(ScreenText(4, 1, 1), "c");
    EXPECT_EQ(WhereX(), 2);
    EXPECT_EQ(WhereY(), 4);
}
