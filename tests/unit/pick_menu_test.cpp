/*
 * Tests the pick menu on a headless screen. Each test builds a framed menu whose nine inner rows
 * run 6 to 14, queues keys before Run and then reads back text and attributes. Shown and Rows turn
 * the screen and the expected state into the same "|"-joined string, with the highlighted item in
 * brackets, so one comparison checks both the scroll position and the highlight. Every test ends
 * with Done, and the last test checks that Done brings back the screen that was there before Init.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/pick_menu.h"
#include "test_support.h"

namespace {

// The attribute bytes that a plain row and the highlighted row carry with the colours Build sets.
constexpr std::uint8_t Normal = 0x1F;
constexpr std::uint8_t High = 0x2F;

// A menu like the main menu: box (3,5)-(25,15), nine inner rows.
void Build(PickMenu& m, int items)
{
    m.Init();
    m.SetBounds(3, 5, 25, 15);
    m.SetColors(15, 1, 15, 2, 15);
    m.SetFrameStyle(1);
    for (int i = 1; i <= items; ++i) m.AddItem("Item " + std::to_string(i));
}

// Runs the menu once with the keys, ending with Enter.
void RunWith(PickMenu& m, std::initializer_list<int> keys)
{
    // Enter is queued after the given keys, so Run always returns, and Current holds where those
    // keys left the bar.
    HeadlessScreen::Keys(keys);
    PushKeyCode(KeyCode::Enter);
    m.Run(" Menu ");
}

// The item numbers shown in the nine rows, and which one is highlighted.
std::string Shown()
{
    std::string s;
    for (int row = 6; row <= 14; ++row) {
        std::string text = ScreenText(row, 5, 23);
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
        // becomes an empty string.
        text.erase(text.find_last_not_of(' ') + 1);
        // The highlight is judged only by the attribute of the row's first inner cell, column 5.
        if (AttrAt(5, row) == High) text = "[" + text + "]";
        s += (row == 6 ? "" : "|") + text;
    }
    return s;
}

// Builds the string Shown should give, e.g. Rows(2, 4, 3) is "Item 2|[Item 3]|Item 4".
std::string Rows(int first, int last, int high)
{
    std::string s;
    for (int i = first; i <= last; ++i) {
        std::string t = "Item " + std::to_string(i);
        if (i == high) t = "[" + t + "]";
        s += (i == first ? "" : "|") + t;
    }
    return s;
}

}  // namespace

TEST(PickMenu, MainMenuLayoutFirstRunHighlightsItemOne)
{
    HeadlessScreen screen;
    PickMenu m;
    m.Init();
    m.SetBounds(3, 5, 25, 15);
    m.SetColors(15, 1, 15, 2, 15);
    m.SetFrameStyle(1);
    for (const char* item : {" Global options    ", " Global toggles    ", " LogLevel toggles  ",
                             " Dirfiles          ", " Filetypes         ", " Nukemethods       ",
                             " Migrate BBBS Cfg  ", " Quit (Don't save) ", " Exit (Save)       "})
        m.AddItem(item);
    RunWith(m, {});
    EXPECT_EQ(m.Current, 1);
    EXPECT_EQ(m.Outcome, Outcomes::Enter);
    EXPECT_EQ(ScreenText(6, 5, 23), " Global options    ");
    EXPECT_EQ(ScreenText(14, 5, 23), " Exit (Save)       ");
    EXPECT_TRUE(AttrsAre(6, 5, 23, High));
    for (int row = 7; row <= 14; ++row) EXPECT_TRUE(AttrsAre(row, 5, 23, Normal)) << row;
    // Columns 4 and 24 are the padding between the frame and the item text: blank and in the plain
    // colour.
    for (int row = 6; row <= 14; ++row) {
        EXPECT_EQ(CharAt(4, row), ' ');
        EXPECT_EQ(AttrAt(4, row), Normal);
        EXPECT_EQ(CharAt(24, row), ' ');
        EXPECT_EQ(AttrAt(24, row), Normal);
    }
    // The shadow: columns 26 and 27 of rows 6 to 16, row 16 from column 5.
    EXPECT_EQ(AttrAt(26, 6), 0x08);
    EXPECT_EQ(AttrAt(27, 16), 0x08);
    EXPECT_EQ(AttrAt(5, 16), 0x08);
    EXPECT_NE(AttrAt(4, 16), 0x08);
    m.Done(false);
}

TEST(PickMenu, UpAndDownWrapPagingKeysDoNot)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 9);
    struct Case {
        int start;
        int key;
        int expected;
    };
    const Case cases[] = {
        {1, KeyCode::Up, 9},   {9, KeyCode::Down, 1}, {1, KeyCode::PgDn, 9}, {9, KeyCode::PgUp, 1},
        {1, KeyCode::PgUp, 1}, {9, KeyCode::PgDn, 9}, {5, KeyCode::Home, 1}, {5, KeyCode::End, 9},
        {4, 'x', 4},
    };
    for (const Case& c : cases) {
        m.Current = static_cast<std::int16_t>(c.start);
        RunWith(m, {c.key});
        EXPECT_EQ(m.Current, c.expected) << "from " << c.start << " key " << c.key;
        EXPECT_EQ(Shown(), Rows(1, 9, c.expected));  // nine items in nine rows never scroll
    }
    m.Done(false);
}

TEST(PickMenu, PagingAtTheEndsRedrawsNothing)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 9);
    // The scribble covers the first and last rows, so any redraw by a paging key at an end would
    // wipe it out.
    const auto scribble = [] { WriteAt(5, 6, 0x4E, "scribble"); WriteAt(5, 14, 0x4E, "scribble"); };
    const auto untouched = [] {
        EXPECT_EQ(ScreenText(6, 5, 12), "scribble");
        EXPECT_EQ(ScreenText(14, 5, 12), "scribble");
    };
    // StepHost runs one lambda each time the menu waits for a key. The second lambda puts the bar
    // on item 9 and draws it there before scribbling, so PgDn starts from the last item.
    StepHost host({
        [&] { scribble(); PushKeyCode(KeyCode::PgUp); },
        [&] { untouched(); m.Current = 9; m.Draw(0); scribble(); PushKeyCode(KeyCode::PgDn); },
        [&] { untouched(); PushKeyCode(KeyCode::Esc); },
    });
    InstallHost(&host);
    m.Run(" Menu ");
    EXPECT_EQ(m.Outcome, Outcomes::Esc);
    EXPECT_EQ(m.Current, 9);
    m.Done(false);
}

TEST(PickMenu, TwentyItemsScrollOneRowAndJump)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 20);
    RunWith(m, {});
    EXPECT_EQ(Shown(), Rows(1, 9, 1));
    m.Current = 9;
    RunWith(m, {KeyCode::Down});
    // Item 9 sits on the bottom row, so Down moves to item 10 and scrolls the window by one to
    // items 2..10.
    EXPECT_EQ(Shown(), Rows(2, 10, 10));
    RunWith(m, {KeyCode::End});
    EXPECT_EQ(Shown(), Rows(12, 20, 20));
    RunWith(m, {KeyCode::PgUp});
    // From item 20, PgUp goes back nine to item 11, and the window starts at item 11.
    EXPECT_EQ(Shown(), Rows(11, 19, 11));
    RunWith(m, {KeyCode::Home});
    EXPECT_EQ(Shown(), Rows(1, 9, 1));
    RunWith(m, {KeyCode::PgDn});
    // From item 1, PgDn goes on nine to item 10, which is one row past the window, so the window
    // scrolls to 2..10.
    EXPECT_EQ(Shown(), Rows(2, 10, 10));
    RunWith(m, {KeyCode::Up});  // item 9 is visible: a two-row update
    EXPECT_EQ(Shown(), Rows(2, 10, 9));
    RunWith(m, {KeyCode::Down, KeyCode::Down, KeyCode::Down});
    // From item 9 in window 2..10, three Downs reach item 12, and the window follows to 4..12.
    EXPECT_EQ(Shown(), Rows(4, 12, 12));
    RunWith(m, {KeyCode::Up, KeyCode::Down});
    EXPECT_EQ(m.Current, 12);
    RunWith(m, {KeyCode::End, KeyCode::Down});  // wraps to the top
    EXPECT_EQ(Shown(), Rows(1, 9, 1));
    RunWith(m, {KeyCode::Up});  // wraps to the bottom
    EXPECT_EQ(Shown(), Rows(12, 20, 20));
    m.Done(false);
}

TEST(PickMenu, RunStartsWhereTheLastEndedOrWhereTheCallerSays)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 9);
    RunWith(m, {KeyCode::Down, KeyCode::Down, KeyCode::Down});
    EXPECT_EQ(m.Current, 4);
    RunWith(m, {});
    EXPECT_EQ(m.Current, 4);
    m.Current = 9;
    RunWith(m, {});
    EXPECT_EQ(m.Current, 9);
    m.Done(false);
}

TEST(PickMenu, ACurrentItemBelowOneStartsOnTheTopRow)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 20);
    // These values run down to the smallest int16_t. Top is set to 1 each time, so every run
    // starts on the top row.
    for (const int current : {0, -1, -9, -32768}) {
        m.Current = static_cast<std::int16_t>(current);
        m.Top = 1;
        RunWith(m, {});
        EXPECT_EQ(m.Current, 1) << current;
        EXPECT_EQ(Shown(), Rows(1, 9, 1)) << current;
    }
    // Scrolled down, the highlight lands on the first row shown.
    RunWith(m, {KeyCode::End, KeyCode::Up, KeyCode::Up});
    // The window 12..20 is now shown, with item 18 highlighted.
    ASSERT_EQ(Shown(), Rows(12, 20, 18));
    m.Current = -3;
    RunWith(m, {});
    // A Current of -3 goes to item 12, the first row of the window, rather than to item 1.
    EXPECT_EQ(m.Current, 12);
    EXPECT_EQ(Shown(), Rows(12, 20, 12));
    m.Done(false);
}

TEST(PickMenu, InsDelAndEscEndTheRunWithTheirOutcome)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 9);
    struct Case {
        int key;
        std::uint8_t outcome;
    };
    for (const Case c : {Case{KeyCode::Ins, Outcomes::Ins}, Case{KeyCode::Del, Outcomes::Del},
                         Case{KeyCode::Esc, Outcomes::Esc}, Case{KeyCode::Enter, Outcomes::Enter}}) {
        // Two Downs from item 1 leave the bar on item 3, which shows that each ending key keeps
        // the position.
        HeadlessScreen::Keys({KeyCode::Down, KeyCode::Down, c.key});
        m.Current = 1;
        m.Run(" Menu ");
        EXPECT_EQ(m.Outcome, c.outcome);
        EXPECT_EQ(m.Current, 3);
    }
    m.Done(false);
}

TEST(PickMenu, LongItemIsCutTo80AndEmptyMenuDrawsItsBoxOnly)
{
    HeadlessScreen screen;
    PickMenu m;
    Build(m, 0);
    m.AddItem(std::string(100, 'z'));
    // The 100-character item is stored cut to 80 characters.
    EXPECT_EQ(m.Items[0]->Length(), 80u);
    m.Done(false);

    PickMenu empty;
    Build(empty, 0);
    // On an empty menu the moving keys do nothing, and Del still ends the run with its outcome.
    HeadlessScreen::Keys({KeyCode::Down, KeyCode::Up, KeyCode::End, KeyCode::Del});
    empty.Run(" Empty ");
    EXPECT_EQ(empty.Outcome, Outcomes::Del);
    EXPECT_EQ(ScreenText(6, 3, 25), "│                     │");
    empty.Done(false);
}

TEST(PickMenu, DoneBringsBackTheScreenOfInit)
{
    HeadlessScreen screen;
    // Every cell gets the same pattern, so any cell Done fails to restore shows up in the
    // comparison.
    for (int row = 1; row <= 25; ++row) WriteAt(1, row, 0x7F, std::string(80, '\xB0'));
    const CellBuffer before = ScreenCells();
    // The menu is on the heap because Done(true) frees it, and m is not used after that call.
    auto* m = new PickMenu;
    Build(*m, 20);
    RunWith(*m, {KeyCode::End});
    EXPECT_NE(ScreenCells(), before);
    m->Done(/*dispose=*/true);  // frees the menu too (the sanitizer build checks)
    EXPECT_EQ(ScreenCells(), before);
}
