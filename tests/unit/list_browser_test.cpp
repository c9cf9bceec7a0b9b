// The list browser on a list of the test's own, whose editor only records
// that it ran and scribbles on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editors/list_browser.h"
#include "screen/help_box.h"
#include "test_support.h"

namespace {

using K = std::vector<int>;
// Key codes used in the key scripts; each is queued with PushKeyCode before the browser runs.
constexpr int Up = KeyCode::Up, Down = KeyCode::Down, Ins = KeyCode::Ins, Del = KeyCode::Del,
              Enter = KeyCode::Enter, Esc = KeyCode::Esc;
// Width that entries are padded to with spaces; Padded and the stored Items must agree with it, so
// "ab" becomes "ab" plus six spaces.
constexpr int PadWidth = 8;
// Screen column where each entry's text starts; HighlightedRow and the row checks read cells from
// here.
constexpr int TextColumn = 19;

// Backing store shared by every callback in TestList; the browser numbers entries from 1, so entry
// k is Items[k - 1].
std::vector<std::string> Items;
std::vector<std::string> Calls;  // "edit k" and "cut k", in order
// The full callback reports true once Items.size() reaches this; SetUp puts it back to 20, and the
// full-list test lowers it to 3.
std::size_t Capacity = 20;

// Every callback is a capture-free lambda over the globals above. The unary plus turns the cut
// lambda into a function pointer, so the conditional has a common type with nullptr when with_cut
// is false.
ListBrowserTable TestList(ListAdding adding, bool with_cut = false)
{
    return {
        .count = [] { return static_cast<int>(Items.size()); },
        .full = [] { return Items.size() >= Capacity; },
        .add_new = [](int k) { Items.insert(Items.begin() + (k - 1), "+"); },
        .remove = [](int k) { Items.erase(Items.begin() + (k - 1)); },
        .shown_text = [](int k) { return std::string_view(Items[static_cast<std::size_t>(k - 1)]); },
        .set_shown_text = [](int k, std::string_view t) { Items[static_cast<std::size_t>(k - 1)] = t; },
        .edit =
            [](int k) {
                // Records the call and writes over row 2 so a test can see that the browser wipes
                // the editor's output and repaints the list afterwards.
                Calls.push_back("edit " + std::to_string(k));
                WriteAt(1, 2, 0x4F, "a form over the list");
            },
        .cut = with_cut ? +[](int k) { Calls.push_back("cut " + std::to_string(k)); } : nullptr,
        .pad_width = PadWidth,
        .box_right = 45,
        .text_column = TextColumn,
        .title = "Tests",
        .help_number = 48,
        .adding = adding,
        .full_message = "Full.",
    };
}

// Names are e01 to e09, then e10 upward, so each has three characters; for example, n = 12 gives
// e01 to e12.
void FillItems(int n)
{
    Items.clear();
    for (int i = 1; i <= n; ++i) Items.push_back((i < 10 ? "e0" : "e") + std::to_string(i));
}

// A screen for the browser to save and put back.
void PaintBackground()
{
    // Each row is filled with its own letter, 'a' + row, so row 2 holds 'c' and row 5 holds 'f';
    // any cell the browser fails to restore shows up as a mismatch.
    for (int row = 1; row <= 25; ++row) WriteAt(1, row, 0x17, std::string(80, static_cast<char>('a' + row)));
}

// Queues the keys, runs the browser, and when it waits after the last of
// them runs the check and leaves with Esc. Leaving must restore the screen.
void Browse(const ListBrowserTable& list, const K& keys, const std::function<void()>& check)
{
    PaintBackground();
    // Snapshot taken before the browser draws anything; it is compared with the screen after Esc.
    const CellBuffer before = ScreenCells();
    // The keys are queued before the browser starts, so it consumes all of them before its first
    // wait; the single step runs at that wait.
    for (int key : keys) PushKeyCode(key);
    StepHost host({[&] {
        check();
        PushKeyCode(Esc);
    }});
    InstallHost(&host);
    RunListBrowser(list);
    EXPECT_EQ(ScreenCells(), before) << "leaving puts the screen back";
    EXPECT_FALSE(ScreenSaved()) << "leaving releases the saved screen";
}

// The rows of the box: its bottom frame stands on row R + 5.
int BoxRows()
{
    // Scans column 17 for the bottom-left frame corner, 0xC0. The top frame is on row 4 and the
    // first entry on row 5, so three entries put the corner on row 8 and give 3; an empty list
    // gives 0, and -1 means no frame was found.
    for (int row = 5; row <= 16; ++row)
        if (CharAt(17, row) == 0xC0) return row - 5;
    return -1;
}

int HighlightedRow()
{
    // At most ten entries are visible, on rows 5 to 14; the current entry is the one drawn with
    // attribute 0x3F. The result is 0 when no entry is highlighted.
    for (int row = 5; row <= 14; ++row)
        if (AttrAt(TextColumn, row) == 0x3F) return row;
    return 0;
}

std::string Padded(const std::string& s) { return s + std::string(PadWidth - s.size(), ' '); }

// The globals outlive each test, so SetUp clears them; the HeadlessScreen member gives each test a
// fresh screen.
struct ListBrowserTest : ::testing::Test {
    void SetUp() override
    {
        Items.clear();
        Calls.clear();
        Capacity = 20;
    }
    HeadlessScreen screen;
};

}  // namespace

TEST_F(ListBrowserTest, WindowRules)
{
    using A = ListAdding;
    struct Case {
        // n is the entry count, c the current entry and t the entry shown on the top row.
        int n, c, t;  // the state before the key, reached with Down and Up
        int key;
        A adding;
        // want_r is the number of entry rows in the box after the key.
        int want_c, want_t, want_r;  // want_c 0: no current entry
        int removed = 0;             // the entry the key removed
        int added = 0;               // the number of the entry the key added
    };
    const Case cases[] = {
        {15, 10, 1, Down, A::AppendOnInsert, 11, 2, 10},  // scrolls by one row
        {15, 11, 2, Up, A::AppendOnInsert, 10, 2, 10},
        {15, 2, 2, Up, A::AppendOnInsert, 1, 1, 10},  // scrolls back by one row
        {15, 15, 6, Down, A::AppendOnInsert, 15, 6, 10},  // no wrap at the end
        {5, 1, 1, Up, A::AppendOnInsert, 1, 1, 5},  // nor at the start
        {5, 2, 1, 'x', A::AppendOnInsert, 2, 1, 5},  // other keys do nothing
        {5, 2, 1, 'a', A::AppendOnInsert, 2, 1, 5},
        {11, 11, 2, Del, A::AppendOnInsert, 10, 1, 10, 11},
        {12, 5, 3, Del, A::AppendOnInsert, 5, 2, 10, 5},  // the window may not reach past the end
        {5, 3, 1, Del, A::AppendOnInsert, 3, 1, 4, 3},
        {3, 3, 1, Del, A::AppendOnInsert, 2, 1, 2, 3},  // the box shrinks by one row
        {1, 1, 1, Del, A::AppendOnInsert, 0, 0, 0, 1},
        {0, 1, 1, Del, A::AppendOnInsert, 0, 0, 0},
        {0, 1, 1, Ins, A::AppendOnInsert, 1, 1, 1, 0, 1},
        {10, 1, 1, Ins, A::AppendOnInsert, 11, 2, 10, 0, 11},  // the eleventh entry
        {3, 2, 1, Ins, A::InsertAtCurrent, 2, 1, 4, 0, 2},  // the new entry takes the current row
        {10, 10, 1, Ins, A::InsertAtCurrent, 10, 1, 10, 0, 10},
        {0, 1, 1, Ins, A::InsertAtCurrent, 1, 1, 1, 0, 1},
        {3, 2, 1, 'a', A::InsertAtCurrent, 4, 1, 4, 0, 4},
        {12, 4, 1, 'A', A::InsertAtCurrent, 13, 4, 10, 0, 13},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE("N=" + std::to_string(tc.n) + " C=" + std::to_string(tc.c) + " T=" +
                     std::to_string(tc.t) + " key " + std::to_string(tc.key));
        Calls.clear();
        FillItems(tc.n);
        std::vector<std::string> want_items;
        // The expected list is the padded entries, with the removed entry dropped and a padded "+"
        // inserted where the added one goes.
        for (const std::string& item : Items) want_items.push_back(Padded(item));
        if (tc.removed > 0) want_items.erase(want_items.begin() + (tc.removed - 1));
        if (tc.added > 0) want_items.insert(want_items.begin() + (tc.added - 1), Padded("+"));

        // r is the visible row count. Going Down t + r - 2 times from entry 1 reaches entry t + r
        // - 1 with t on top, then Up moves back to c inside that window. For n = 15, c = 2, t = 2:
        // r = 10, ten Downs reach entry 11 with top 2, and nine Ups reach entry 2.
        const int r = tc.n < 10 ? tc.n : 10;
        K keys(static_cast<std::size_t>(std::max(0, tc.t + r - 2)), Down);
        keys.insert(keys.end(), static_cast<std::size_t>(std::max(0, tc.t + r - 1 - tc.c)), Up);
        keys.push_back(tc.key);
        Browse(TestList(tc.adding), keys, [&] {
            EXPECT_EQ(Items, want_items);
            ASSERT_EQ(BoxRows(), tc.want_r);
            if (tc.want_c == 0) {
                EXPECT_EQ(HighlightedRow(), 0);
                return;
            }
            // The current entry is drawn c - t rows below row 5.
            EXPECT_EQ(HighlightedRow(), 5 + tc.want_c - tc.want_t);
            for (int i = tc.want_t; i <= tc.want_t + tc.want_r - 1; ++i)
                EXPECT_EQ(ScreenText(5 + i - tc.want_t, TextColumn, TextColumn + PadWidth - 1),
                          Items[static_cast<std::size_t>(i - 1)])
                    << "row of entry " << i;
        });
        // Only a key that adds an entry calls edit, and only for the number of the entry it added.
        EXPECT_EQ(Calls, tc.added > 0 ? std::vector<std::string>{"edit " + std::to_string(tc.added)}
                                      : std::vector<std::string>{});
    }
}

TEST_F(ListBrowserTest, BoxLayoutAndHelp)
{
    FillItems(3);
    Browse(TestList(ListAdding::AppendOnInsert), {Down}, [] {
        EXPECT_EQ(ScreenText(4, 17, 29), "┌══┤Tests├═══");
        EXPECT_EQ(ScreenText(4, 43, 45), "══┐");
        EXPECT_EQ(ScreenText(5, 17, 19), "║ e");
        EXPECT_EQ(ScreenText(8, 17, 19), "└══");
        EXPECT_EQ(CharAt(45, 6), 0xBA);
        for (int row = 4; row <= 8; ++row) {
            // Frame cells use attribute 0x2F and the highlight uses 0x3F across the eight padded
            // columns 19 to 26.
            EXPECT_EQ(AttrAt(17, row), 0x2F);
            EXPECT_EQ(AttrAt(45, row), 0x2F);
        }
        EXPECT_TRUE(AttrsAre(5, 18, 44, 0x2F));
        EXPECT_TRUE(AttrsAre(6, 19, 26, 0x3F)) << "the highlight covers the padded text";
        EXPECT_EQ(AttrAt(18, 6), 0x2F);
        EXPECT_EQ(AttrAt(27, 6), 0x2F);
        // The shadow, attribute 0x08, lies one row below the box and two columns right of it.
        EXPECT_TRUE(AttrsAre(9, 19, 47, 0x08)) << "shadow below";
        EXPECT_EQ(AttrAt(46, 5), 0x08);
        EXPECT_EQ(AttrAt(47, 9), 0x08);
        EXPECT_EQ(AttrAt(46, 4), 0x17) << "the shadow starts one row down";
        // Row 21 is the help box, which shows the help for the table's help_number.
        EXPECT_EQ(ScreenText(21, 6, 40), "The filetypes KOR should regocnize.");
    });
}

TEST_F(ListBrowserTest, EmptyListShowsTwoRowsAndKeysFindNothing)
{
    Browse(TestList(ListAdding::AppendOnInsert), {Up, Down, Enter, Del}, [] {
        EXPECT_EQ(BoxRows(), 0);
        EXPECT_EQ(ScreenText(4, 17, 18), "┌═");
        EXPECT_EQ(ScreenText(5, 17, 18), "└═");
        EXPECT_EQ(ScreenText(5, 44, 45), "═┘");
        // Row 6 keeps the background, so the empty box is only its two frame rows.
        EXPECT_EQ(AttrAt(17, 6), 0x17);
        EXPECT_EQ(ScreenText(21, 6, 18), "The filetypes");
    });
    EXPECT_TRUE(Items.empty());
    EXPECT_TRUE(Calls.empty()) << "Enter on an empty list edits nothing";

    // Deleting the only entry leaves no current entry; the next one added is current.
    FillItems(1);
    // Del empties the one-entry list; Ins then adds an entry, makes it current and edits it.
    Browse(TestList(ListAdding::AppendOnInsert), {Del, Ins}, [] {
        EXPECT_EQ(BoxRows(), 1);
        EXPECT_EQ(HighlightedRow(), 5);
        EXPECT_EQ(ScreenText(5, TextColumn, TextColumn + PadWidth - 1), Padded("+"));
    });
    EXPECT_EQ(Calls, std::vector<std::string>{"edit 1"});
}

TEST_F(ListBrowserTest, PaddingIsStoredInTheEntries)
{
    Items = {"ab", "12345678", "123456789", ""};
    Browse(TestList(ListAdding::AppendOnInsert), {}, [] {
        // Row 7 holds the third entry; text longer than PadWidth is neither cut nor padded.
        EXPECT_EQ(ScreenText(7, TextColumn, TextColumn + 9), "123456789 ") << "a longer text is shown whole";
    });
    EXPECT_EQ(Items, (std::vector<std::string>{"ab      ", "12345678", "123456789", "        "}));
}

TEST_F(ListBrowserTest, EnterEditsTheCurrentEntryAndRepaints)
{
    FillItems(3);
    Items[1] = "x";
    Browse(TestList(ListAdding::AppendOnInsert, true), {Down, Enter}, [] {
        // The background letter of row 2 is 'c', so this shows that the editor's scribble was
        // removed.
        EXPECT_EQ(ScreenText(2, 1, 20), std::string(20, 'c')) << "the form is wiped";
        EXPECT_EQ(HighlightedRow(), 6);
        EXPECT_EQ(ScreenText(21, 6, 18), "The filetypes");
        EXPECT_EQ(Items[1], Padded("x")) << "padded again after the edit";
    });
    // The cut comes before the edit, and every entry is cut on the way out.
    EXPECT_EQ(Calls, (std::vector<std::string>{"cut 2", "edit 2", "cut 1", "cut 2", "cut 3"}));
}

TEST_F(ListBrowserTest, AddingToAFullListOnlySaysSo)
{
    struct Case {
        ListAdding adding;
        int key;
    };
    // Each case fills the list to a capacity of 3 and then presses a key that would add an entry.
    for (const Case& tc : {Case{ListAdding::AppendOnInsert, Ins}, Case{ListAdding::InsertAtCurrent, Ins},
                           Case{ListAdding::InsertAtCurrent, 'a'}}) {
        SCOPED_TRACE(tc.key);
        Capacity = 3;
        FillItems(3);
        Calls.clear();
        PaintBackground();
        // The list screen is captured in the first step, before the key, and is compared with the
        // screen after the message is dismissed.
        CellBuffer list_screen{};
        StepHost host({[&] {
                           list_screen = ScreenCells();
                           PushKeyCode(tc.key);
                       },
                       [] {
                           // The message box stands over the list at row 14 and below, while the
                           // entries above it stay visible.
                           EXPECT_EQ(ScreenText(15, 41, 45), "Full.");
                           EXPECT_EQ(ScreenText(14, 39, 41), "┌══");
                           EXPECT_EQ(ScreenText(5, TextColumn, TextColumn + 2), "e01") << "the list stays in view";
                           PushKeyCode(Enter);  // any key: it must not edit anything
                       },
                       [&] {
                           EXPECT_EQ(ScreenCells(), list_screen) << "the message is gone";
                           PushKeyCode(Esc);
                       }});
        InstallHost(&host);
        RunListBrowser(TestList(tc.adding));
        EXPECT_EQ(Items.size(), 3u);
        EXPECT_TRUE(Calls.empty());
        EXPECT_FALSE(ScreenSaved());
    }
}
