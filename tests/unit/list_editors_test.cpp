// The three list editors: dirfiles, file types and nuke methods, with their
// entry forms, driven key by key as a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/config_writer.h"
#include "config/settings.h"
#include "editors/list_editors.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "test_support.h"

namespace {

using K = KeyScript;
// Short names for the key codes the scripts type; BkSp is written as the plain value 8 rather than
// as a KeyCode member.
constexpr int Enter = KeyCode::Enter, Esc = KeyCode::Esc, Up = KeyCode::Up, Down = KeyCode::Down,
              Ins = KeyCode::Ins, Del = KeyCode::Del, F10 = KeyCode::F10, Space = KeyCode::Space,
              Right = KeyCode::Right, BkSp = 8;


std::string Blanks(std::size_t n) { return std::string(n, ' '); }
// Callers pass a string no longer than width: Padded("short", 25) gives "short" and then 20
// blanks, which is how a file type entry looks once its list has been opened.
std::string Padded(const std::string& s, std::size_t width) { return s + Blanks(width - s.size()); }

// One of the three editors, with what the tests read of its list and where
// its browser shows it.
struct Editor {
    // Passed to SCOPED_TRACE, so a failure in a loop over the editors says which editor it was in.
    const char* name;
    // Starts the editor; it returns only when its list is left, so a test has to give it keys
    // through a host installed beforehand.
    void (*run)();
    // Reads the count straight from Settings, so tests can check the list after the editor has
    // returned.
    int (*count)();
    // Entries are numbered from 1: shown(1) is the first entry.
    std::string (*shown)(int k);
    // Appends an entry to Settings directly without going through the editor, so a test can
    // prepare a list before opening it.
    void (*add)(const std::string& shown);
    // Width the list pads each entry to when it opens; Stored and Padded use it to build the
    // expected stored text.
    std::size_t pad;
    // text_column is the screen column where an entry's text starts in the browser, and box_right
    // is the column of the box's bottom right corner, which the test looks for on row 7 when the
    // list has two entries.
    int text_column, box_right;
    // Title the browser box is expected to show after "┌══┤" on row 4.
    const char* title;
    // Number of the help text whose first line must appear in the help box while the list is
    // shown.
    int help;
};

// Dirfile paths are padded to 50 from column 18, so the padded text covers columns 18 to 67 and
// the entry's attribute stops before column 68.
const Editor DirFiles = {
    "dirfiles", EditDirFiles, [] { return int{Settings.DirFiles.Count()}; },
    [](int k) { return Settings.DirFiles[k].path.Str(); },
    [](const std::string& s) { Settings.DirFiles.Add()->path = s; }, 50, 18, 69, "DirFiles", 80};
// File type names are padded to 25 from column 19, which covers columns 19 to 43.
const Editor FileTypes = {
    "filetypes", EditFileTypes, [] { return int{Settings.FileTypes.Count()}; },
    [](int k) { return Settings.FileTypes[k].name.Str(); },
    [](const std::string& s) { Settings.FileTypes.Add()->name = s; }, 25, 19, 45, "FileTypes", 48};
// Nuke method names are padded to 26 from column 19, which covers columns 19 to 44; the insert
// test reads exactly that span.
const Editor NukeMethods = {
    "nukemethods", EditNukeMethods, [] { return int{Settings.NukeMethods.Count()}; },
    [](int k) { return Settings.NukeMethods[k].name.Str(); },
    [](const std::string& s) { Settings.NukeMethods.Add()->name = s; }, 26, 19, 45, "NukeMethods", 64};
// Lets the tests that hold for every editor run the same checks on each of the three in turn.
const Editor* const AllEditors[] = {&DirFiles, &FileTypes, &NukeMethods};

// Runs an editor with one key typed per wait; it must use every key and
// leave the screen as it found it.
void Type(void (*editor)(), const K& keys)
{
    // The typist gives one key each time the editor waits, and it counts how many keys it has
    // given.
    TypistHost typist(keys);
    // Must happen before the editor runs, because the editor reads its keys from whatever host is
    // installed.
    InstallHost(&typist);
    // Snapshot of every cell, taken before the editor draws anything, so the screen after leaving
    // can be compared with it.
    const CellBuffer before = ScreenCells();
    editor();
    // If the editor returns while keys are still left, the count falls short, so a script must end
    // exactly where the editor leaves.
    EXPECT_EQ(typist.Typed(), keys.size()) << "the editor left before its last key";
    EXPECT_EQ(ScreenCells(), before) << "leaving restores the screen";
    // Checks that no saved screen is left behind once the editor has returned.
    EXPECT_FALSE(ScreenSaved());
}

// Types the keys one per wait, then runs the check at the next wait and
// leaves with the given keys.
void RunAndLook(void (*editor)(), const K& keys, const std::function<void()>& check, const K& leave = {Esc, Esc})
{
    // One step runs at each wait of the editor, in order.
    std::vector<std::function<void()>> steps;
    // Each key gets its own wait, so every key is handled before the next one is pushed.
    for (int key : keys) steps.push_back([key] { PushKeyCode(key); });
    // The check runs at the wait after the last key, when the editor has drawn everything those
    // keys caused. The same step then pushes the first leave key, so looking and leaving share one
    // wait.
    steps.push_back([&] {
        check();
        // leave must hold at least one key; the default of Esc, Esc closes an open form or box and
        // then leaves the list.
        PushKeyCode(leave.front());
    });
    // Every leave key after the first is pushed at a later wait of its own.
    for (std::size_t i = 1; i < leave.size(); ++i) steps.push_back([key = leave[i]] { PushKeyCode(key); });
    // The steps capture check and leave by reference, which is sound only because the host is used
    // and dropped before this function returns.
    StepHost host(std::move(steps));
    InstallHost(&host);
    editor();
    // Unlike Type, this checks neither the number of keys used nor that the screen was restored;
    // it only checks that no saved screen is left.
    EXPECT_FALSE(ScreenSaved());
}

// Whether the screen shows the text from the column on.
::testing::AssertionResult Shows(int column, int row, const std::string& text)
{
    // Counts screen columns rather than bytes: UTF-8 continuation bytes (top bits 10) are skipped,
    // so "┌══┤" is 12 bytes but 4 columns.
    int columns = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    // Reads exactly as many columns as the text covers, starting at column, so the comparison
    // needs the whole text to match and nothing more.
    const std::string seen = ScreenText(row, column, column + columns - 1);
    if (seen == text) return ::testing::AssertionSuccess();
    // On a mismatch the failure message shows what the row actually holds.
    return ::testing::AssertionFailure() << "row " << row << " shows \"" << seen << "\"";
}

// Line 1 of the help box, columns 6 to 75.
std::string HelpLine1() { return ScreenText(21, 6, 75); }
// Builds what HelpLine1 should read for help text number: its first line, padded with blanks and
// cut to the 70 columns from 6 to 75, so a first line longer than 70 is cut.
std::string HelpFirstLine(int number)
{
    const std::string first(SplitHelpText(HelpText(number)).first);
    return (first + Blanks(70)).substr(0, 70);
}

// What an entry holds once its list has been left: dirfiles lose their
// padding, the others keep it.
std::string Stored(const Editor* e, const std::string& s) { return e == &DirFiles ? s : Padded(s, e->pad); }

// Settings is global, so it is reset both before and after each test; otherwise entries would
// carry over from one test to the next.
struct ListEditorTest : ::testing::Test {
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
    // Each test gets its own headless screen for the editors to draw on and for the checks to
    // read.
    HeadlessScreen screen;
};

}  // namespace

TEST_F(ListEditorTest, InsertThenEscKeepsAnEmptyPaddedEntry)
{
    // A piece of text expected at a screen column and row while the box or form is open.
    struct Spot {
        int column, row;
        std::string text;
    };
    struct Case {
        const Editor* editor;
        std::vector<Spot> spots;  // of the box or form that Insert opens
        std::string stored;
    };
    // The form's numeric fields show their fill dots, or 0 and dots, and the dirfile list shows
    // five blank columns at its new entry on row 5. Only the dirfile entry is stored empty; the
    // other two keep their padding of blanks.
    const Case cases[] = {
        // Never typed into: empty once the list is left.
        {&DirFiles, {{24, 7, "┌══┤DirFile├"}, {18, 5, Blanks(5)}}, ""},
        {&FileTypes,
         {{3, 1, "┌══┤FileType Configuration├"}, {5, 2, "Name:    [.........................]"},
          {5, 5, "Description offset : [..]  Length: [0..]"}, {15, 18, std::string(58, '.')}},
         Blanks(25)},
        {&NukeMethods,
         {{13, 3, "┌══┤NukeMethod Configuration├"}, {15, 5, "Erase      [ ]"}, {15, 6, "Diz It     [ ]"},
          {15, 7, "RemCredits [0..]"}, {15, 8, "GivCredits [0..]"}, {27, 14, std::string(46, '.')}},
         Blanks(26)},
    };
    // Settings is not reset between cases; each case fills a different list, and the checks after
    // the loop read the entries those cases left.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.editor->name);
        // Insert opens the entry box or form; the check runs while it is open, and the default
        // leave keys close it and then the list.
        RunAndLook(tc.editor->run, {Ins}, [&] {
            for (const Spot& spot : tc.spots) EXPECT_TRUE(Shows(spot.column, spot.row, spot.text));
        });
        // An entry that was never typed into is still added to the list.
        ASSERT_EQ(tc.editor->count(), 1);
        EXPECT_EQ(tc.editor->shown(1), tc.stored);
    }
    // A fresh file type's length is 0 and its extension is empty, and a fresh nuke method's
    // remove_credits is 0.
    EXPECT_EQ(Settings.FileTypes[1].desc_length, 0);
    EXPECT_TRUE(Settings.FileTypes[1].extension.Empty());
    EXPECT_EQ(Settings.NukeMethods[1].remove_credits, 0);
}

TEST_F(ListEditorTest, OpeningAListPadsItsEntries)
{
    for (const Editor* e : AllEditors) {
        SCOPED_TRACE(e->name);
        // Reset on each pass, because the fixture resets only once per test and the editors share
        // Settings.
        ResetSettings();
        e->add("short");
        // An entry already exactly pad characters long has nothing to pad and must come back
        // unchanged.
        e->add(std::string(e->pad, 'x'));
        // With no keys, the check runs at the first wait, when the list has just been drawn.
        RunAndLook(e->run, {}, [e] {
            // The padding is already in Settings while the list is open, not only once the list is
            // left.
            EXPECT_EQ(e->shown(1), Padded("short", e->pad));
            // Last column of the padded entry: for file types 19 + 25 - 1 = 43, for dirfiles 18 +
            // 50 - 1 = 67.
            const int last = e->text_column + static_cast<int>(e->pad) - 1;
            EXPECT_TRUE(Shows(e->text_column, 5, Padded("short", e->pad)));
            EXPECT_TRUE(AttrsAre(5, e->text_column, last, 0x3F));
            // The cell just after the padded entry must have a different attribute, which shows
            // where the highlight bar ends.
            EXPECT_EQ(AttrAt(last + 1, 5), 0x2F);
            EXPECT_TRUE(Shows(17, 4, std::string("┌══┤") + e->title + "├"));
            // With two entries on rows 5 and 6, the box's bottom edge is on row 7.
            EXPECT_TRUE(Shows(e->box_right - 1, 7, "═┘"));
            EXPECT_EQ(HelpLine1(), HelpFirstLine(e->help));
        }, {Esc});
        EXPECT_EQ(e->shown(2), std::string(e->pad, 'x'));
        // File types and nuke methods keep the padding; dirfiles lose it again.
        EXPECT_EQ(e->shown(1), Stored(e, "short"));
    }
    // A nuke method name of 26 characters and more is left as it is.
    ResetSettings();
    // Thirty characters is longer than the nuke list's pad of 26.
    NukeMethods.add(std::string(30, 'n'));
    Type(EditNukeMethods, {Esc});
    EXPECT_EQ(NukeMethods.shown(1), std::string(30, 'n'));
}

TEST_F(ListEditorTest, DeleteRemovesTheCurrentEntry)
{
    for (const Editor* e : AllEditors) {
        SCOPED_TRACE(e->name);
        ResetSettings();
        for (const char* s : {"one", "two", "three"}) e->add(s);
        // Down moves to the second entry and Del removes it; the entries after it move up and keep
        // their order.
        Type(e->run, {Down, Del, Esc});
        ASSERT_EQ(e->count(), 2);
        EXPECT_EQ(e->shown(1), Stored(e, "one"));
        EXPECT_EQ(e->shown(2), Stored(e, "three"));
    }
}

TEST_F(ListEditorTest, AddingToAFullListSaysSoAndAddsNothing)
{
    struct Case {
        const Editor* editor;
        int capacity;
        int key;
        std::string message;
    };
    const Case cases[] = {
        {&DirFiles, 50, Ins, "The list is full: 50 dirfiles at most."},
        {&FileTypes, 50, Ins, "The list is full: 50 file types at most."},
        {&NukeMethods, 30, Ins, "The list is full: 30 nuke methods at most."},
        {&NukeMethods, 30, 'A', "The list is full: 30 nuke methods at most."},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.message);
        ResetSettings();
        // Fills the list to its limit directly, so the add key is pressed on a list that is
        // already full.
        for (int i = 0; i < tc.capacity; ++i) tc.editor->add("entry");
        CellBuffer list_screen{};
        // The first step records the list as drawn and presses the add key. The second finds the
        // message on row 15 and presses a key to close it. The third checks that closing the
        // message put back exactly the list screen from before.
        StepHost host({[&] {
                           list_screen = ScreenCells();
                           PushKeyCode(tc.key);
                       },
                       [&] {
                           EXPECT_NE(ScreenText(15).find(tc.message), std::string::npos);
                           PushKeyCode('x');
                       },
                       [&] {
                           EXPECT_EQ(ScreenCells(), list_screen) << "the message is gone, the list as before";
                           PushKeyCode(Esc);
                       }});
        InstallHost(&host);
        tc.editor->run();
        // The refused add has not changed the count.
        EXPECT_EQ(tc.editor->count(), tc.capacity);
    }
}

TEST_F(ListEditorTest, DirFileBoxEditsThePathWithoutPadding)
{
    DirFiles.add("c:\\bbbs\\filedirg.001");
    // Enter opens the box for the current entry, which is the only entry.
    RunAndLook(EditDirFiles, {Enter}, [] {
        EXPECT_TRUE(Shows(24, 7, "┌══┤DirFile├"));
        EXPECT_TRUE(AttrsAre(7, 24, 76, 0x3F));
        // The path is shown without its list padding, and fill dots follow it.
        EXPECT_TRUE(Shows(25, 8, "c:\\bbbs\\filedirg.001.."));
        EXPECT_EQ(AttrAt(25, 8), 0x03) << "the value shows selected";
        EXPECT_TRUE(Shows(73, 8, ".. ║")) << "the field ends in column 74";
        EXPECT_EQ(HelpLine1(), HelpFirstLine(81));
    }, {Enter, Esc});
    EXPECT_EQ(DirFiles.shown(1), "c:\\bbbs\\filedirg.001");
}

TEST_F(ListEditorTest, DirFilesLoseOnlyTheirPadding)
{
    // Contains an inner blank, so the cases show that only trailing blanks are removed.
    const std::string spaced = "c:\\my files\\filedirg.001";
    const std::string fifty(50, 'p');
    struct Case {
        const char* what;
        const char* initial;  // nullptr: the list starts empty
        K keys;
        std::string stored;
    };
    // "edited" shows that text typed into the box replaces the selected value and that its
    // trailing blanks are dropped. "typing stops" shows that the three extra characters are
    // refused. "NULs" moves the cursor right in an empty field before typing; the stored path
    // keeps only "ab".
    const Case cases[] = {
        {"opened and left", spaced.c_str(), {Esc}, spaced},
        {"Enter, Esc in the box", spaced.c_str(), {Enter, Esc, Esc}, spaced},
        {"Enter, Enter in the box", spaced.c_str(), {Enter, Enter, Esc}, spaced},
        {"edited, blanks typed at the end", spaced.c_str(), K{Enter} + Chars("c:\\x y  ") + K{Enter, Esc}, "c:\\x y"},
        {"a typed path of 50 characters", nullptr, K{Ins} + Chars(fifty) + K{Enter, Esc}, fifty},
        {"typing stops at 50 characters", nullptr, K{Ins} + Chars(fifty + "qqq") + K{Enter, Esc}, fifty},
        {"a new entry never typed into", nullptr, {Ins, Esc, Esc}, ""},
        {"NULs before typed text", nullptr, K{Ins, Right, Right, Ins} + Chars("ab") + K{Enter, Esc}, "ab"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        ResetSettings();
        // nullptr cases start from an empty list and reach the box through Insert.
        if (tc.initial != nullptr) DirFiles.add(tc.initial);
        Type(EditDirFiles, tc.keys);
        ASSERT_EQ(Settings.DirFiles.Count(), 1);
        EXPECT_EQ(DirFiles.shown(1), tc.stored);
        // Also composes the saved configuration, so the check covers what would be written as well
        // as what is held.
        const std::string cfg = ComposeConfig(Settings);
        EXPECT_EQ(cfg.find('\0'), std::string::npos) << "no NUL reaches kor.cfg";
        // Searching for CRLF before the key makes sure the match starts at the beginning of a
        // line.
        const auto line = cfg.find("\r\ndirfile=");
        if (tc.stored.empty()) {
            // An entry with an empty path gives no dirfile line at all.
            EXPECT_EQ(line, std::string::npos) << "an empty dirfile is not written";
        } else {
            // Skips the two CRLF bytes and takes "dirfile=" (8), the path and the closing CRLF
            // (2): for "c:\x y" that is 8 + 6 + 2 = 16 characters.
            EXPECT_EQ(cfg.substr(line + 2, 8 + tc.stored.size() + 2), "dirfile=" + tc.stored + "\r\n");
        }
    }
}

TEST_F(ListEditorTest, FileTypeFormShowsItsFields)
{
    FileType& t = *Settings.FileTypes.Add();
    t.name = "ZIP";
    t.extension = "ZIP";
    t.recognition_offset = "0";
    t.recognition_bytes = "504B0304";
    // The length field is three columns wide, so 1000 shows as "[100]"; the test at the end checks
    // that passing over it keeps 1000.
    t.desc_length = 1000;
    t.edit_dos = "pkzip";
    // Sixty characters against a Comment field of 58 columns, so the form shows only the first 58.
    t.comment_os2 = std::string(60, 'c');
    t.predesc = "[zip]";
    RunAndLook(EditFileTypes, {Enter}, [] {
        EXPECT_TRUE(Shows(3, 1, "┌══┤FileType Configuration├"));
        EXPECT_TRUE(Shows(5, 2, "Name:    [ZIP                      ]"));
        EXPECT_TRUE(Shows(5, 3, "Ext :    [ZIP]"));
        EXPECT_TRUE(Shows(5, 4, "Recognition offset : [0.]  Bytes : [504B0304............]"));
        EXPECT_TRUE(Shows(5, 5, "Description offset : [..]  Length: [100]"));
        EXPECT_TRUE(Shows(5, 6, "PreDesc: [[zip].....................]"));
        EXPECT_TRUE(Shows(4, 7, "DOS"));
        EXPECT_TRUE(Shows(5, 8, "Edit:    [pkzip....."));
        EXPECT_TRUE(Shows(4, 13, "Os2"));
        EXPECT_TRUE(Shows(5, 18, "Comment: [" + std::string(58, 'c') + "]"));
        EXPECT_TRUE(AttrsAre(8, 5, 14, 0x30));
        EXPECT_EQ(AttrAt(15, 2), 0x03);  // field 1 is being edited
        EXPECT_EQ(HelpLine1(), HelpFirstLine(49));
    }, {Esc, Esc});
    EXPECT_EQ(Settings.FileTypes[1].desc_length, 1000) << "passed over, the length stays";
}

TEST_F(ListEditorTest, FileTypeFormMovesAroundAndShowsDosHelpForOs2)
{
    FileTypes.add("ARJ");
    // WhereY reads the cursor row, which tells which field of the form is active.
    StepHost host({[] { PushKeyCode(Enter); },
                   [] {
                       // Enter opens the form on Name, on row 2.
                       EXPECT_EQ(WhereY(), 2);
                       PushKeyCode(Up);
                   },
                   [] {
                       // Up from the first field wraps round to the last one.
                       EXPECT_EQ(WhereY(), 18) << "Up in Name goes to the OS/2 Comment";
                       EXPECT_EQ(HelpLine1(), HelpFirstLine(60));
                       PushKeyCode(Up);
                   },
                   [] { PushKeyCode(Up); }, [] { PushKeyCode(Up); },
                   [] { PushKeyCode(Up); },
                   [] {
                       EXPECT_EQ(WhereY(), 14);
                       EXPECT_EQ(HelpLine1(), HelpFirstLine(56)) << "OS/2 Edit shows the DOS Edit help";
                       PushKeyCode(Down);
                   },
                   [] { PushKeyCode(Down); }, [] { PushKeyCode(Down); }, [] { PushKeyCode(Down); },
                   [] { PushKeyCode(Down); },
                   [] {
                       EXPECT_EQ(WhereY(), 2) << "Down in the OS/2 Comment goes to Name";
                       EXPECT_EQ(HelpLine1(), HelpFirstLine(49));
                       PushKeyCode(Esc);
                   },
                   [] {
                       // Esc from the form puts the list's help back.
                       EXPECT_EQ(HelpLine1(), HelpFirstLine(48)) << "back in the list";
                       PushKeyCode(Esc);
                   }});
    InstallHost(&host);
    EditFileTypes();
}

TEST_F(ListEditorTest, FileTypeNameIsKeptWhicheverKeyLeavesTheForm)
{
    // The name is typed, then the form is left from the untouched Ext field.
    for (int leave : {Esc, F10}) {
        SCOPED_TRACE(leave);
        ResetSettings();
        // Ins opens the form on a new entry, "ZIP" goes into Name and Down moves to Ext before
        // leaving; the last Esc leaves the list.
        Type(EditFileTypes, K{Ins} + Chars("ZIP") + K{Down, leave, Esc});
        ASSERT_EQ(Settings.FileTypes.Count(), 1);
        // The name is kept and padded to 25: "ZIP" and 22 blanks.
        EXPECT_EQ(FileTypes.shown(1), "ZIP" + Blanks(22));
    }
}

TEST_F(ListEditorTest, FileTypeDescriptionLength)
{
    // The length is field 6: Enter opens the form on field 1, five Downs reach it.
    struct Case {
        const char* what;
        std::int32_t initial;
        K keys;  // in field 6, ending with the form left
        std::int32_t stored;
    };
    // "abc" and an emptied field store 0, and "$FF" is read as hexadecimal, giving 255. Where a
    // case types over 1000 and then presses Esc, the first Esc puts 1000 back and the second
    // leaves the form; an untouched field is left with a single Esc.
    const Case cases[] = {
        {"12, Down", 7, Chars("12") + K{Down, Esc}, 12},
        {"-5, Up", 7, Chars("-5") + K{Up, Esc}, -5},
        {"abc, Enter", 7, Chars("abc") + K{Enter, Esc}, 0},
        {"emptied", 7, K{BkSp, Down, Esc}, 0},
        {"999 read back as 16 bits", 7, Chars("999") + K{Down, Esc}, 999},
        {"$FF hexadecimal", 7, Chars("$FF") + K{Down, Esc}, 255},
        {"1000 passed over", 1000, K{Down, Esc}, 1000},
        {"1000 left at once", 1000, K{Esc}, 1000},
        {"-1 typed over, Esc undoes", 1000, Chars("-1") + K{Esc, Esc}, 1000},
        // A length beyond 16 bits read from kor.cfg is not damaged by passing over it;
        // typed again it goes through 16 bits like any typed number.
        {"40000 passed over", 40000, K{Down, Esc}, 40000},
        {"40000 left at once", 40000, K{Esc}, 40000},
        {"a new length typed over it", 40000, Chars("12") + K{Down, Esc}, 12},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        ResetSettings();
        // The length is set directly, because the three-column field cannot show or be typed as
        // 1000 or 40000.
        Settings.FileTypes.Add()->desc_length = tc.initial;
        // The trailing Esc leaves the list once the case's keys have left the form.
        Type(EditFileTypes, K{Enter} + Times(5, Down) + tc.keys + K{Esc});
        EXPECT_EQ(Settings.FileTypes[1].desc_length, tc.stored);
    }
}

TEST_F(ListEditorTest, NukeMethodFormShowsItsFields)
{
    NukeMethod& m = *Settings.NukeMethods.Add();
    m.name = std::string(30, 'N');
    m.erase = true;
    // The RemCredits field shows three columns, so 65535 shows as "[655]"; the stored value is
    // checked at the end to be unchanged.
    m.remove_credits = 65535;
    m.give_credits = 3;
    // Fifty characters against a UserFile field of 46 columns.
    m.notify_user_file = std::string(50, 'u');
    m.lookfor = "music";
    // The form has no field that shows notify_user; the check after the form shows it comes
    // through unchanged.
    m.notify_user = true;
    RunAndLook(EditNukeMethods, {Enter}, [] {
        EXPECT_TRUE(Shows(13, 3, "┌══┤NukeMethod Configuration├═"));
        EXPECT_TRUE(Shows(15, 4, "Name       [" + std::string(25, 'N') + ".]"));
        EXPECT_TRUE(Shows(15, 5, "Erase      [■]"));
        EXPECT_TRUE(Shows(15, 6, "Diz It     [ ]"));
        EXPECT_TRUE(Shows(15, 7, "RemCredits [655]"));
        EXPECT_TRUE(Shows(15, 8, "GivCredits [3..]"));
        EXPECT_TRUE(Shows(15, 9, "UserFile   [" + std::string(46, 'u') + "]"));
        EXPECT_TRUE(Shows(15, 14, "Look for   [music..."));
        EXPECT_TRUE(Shows(15, 13, "External   ["));
        EXPECT_TRUE(AttrsAre(5, 15, 28, 0x30));
        EXPECT_EQ(HelpLine1(), HelpFirstLine(65));
    });
    EXPECT_TRUE(Settings.NukeMethods[1].notify_user) << "travels through the form unchanged";
    EXPECT_EQ(Settings.NukeMethods[1].remove_credits, 65535);
}

TEST_F(ListEditorTest, NukeInsertAtTheCurrentEntryOrAppendWithA)
{
    struct Case {
        int key;
        std::vector<std::string> names;
        int highlighted_row;
    };
    // a, b and c are the names as the list pads them, to 26; fresh is what a new, unnamed entry
    // holds.
    const std::string a = "A" + Blanks(25), b = "B" + Blanks(25), c = "C" + Blanks(25), fresh = Blanks(26);
    const Case cases[] = {
        {Ins, {a, fresh, b, c}, 6},
        {'a', {a, b, c, fresh}, 8},
        {'A', {a, b, c, fresh}, 8},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.key);
        ResetSettings();
        for (const char* s : {"A", "B", "C"}) NukeMethods.add(s);
        // The Esc after the add key closes the form that adding opened, so the check sees the
        // list.
        RunAndLook(EditNukeMethods, {Down, tc.key, Esc}, [&] {
            EXPECT_EQ(AttrAt(19, tc.highlighted_row), 0x3F);
            EXPECT_EQ(ScreenText(tc.highlighted_row, 19, 44), fresh);
            // The cell at column 17, row 9 is checked after the box has grown to four entries on
            // rows 5 to 8.
            EXPECT_EQ(CharAt(17, 9), 0xC0) << "the box has grown to four rows";
            EXPECT_EQ(HelpLine1(), HelpFirstLine(64));
        }, {Esc});
        ASSERT_EQ(Settings.NukeMethods.Count(), 4);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(NukeMethods.shown(k), tc.names[static_cast<std::size_t>(k - 1)]);
    }
    // On an empty list both add method 1.
    for (int key : {Ins, int{'a'}}) {
        ResetSettings();
        // key opens a form on the new method; the Escs close it and leave the list.
        Type(EditNukeMethods, {key, Esc, Esc});
        EXPECT_EQ(Settings.NukeMethods.Count(), 1);
    }
}

// A method added and left without a name holds only the list's padding: the
// save writes no method for it, whatever else it holds, while a named one
// is written as before.
TEST_F(ListEditorTest, NukeMethodLeftWithoutANameIsNotSaved)
{
    // Each case adds a second method without giving it a name, whichever key leaves the form and
    // whatever else it holds, including blanks typed as a name or Erase set.
    const struct {
        const char* what;
        K keys;
    } cases[] = {
        {"Insert, Esc", {Ins, Esc, Esc}},
        {"a, Esc", {'a', Esc, Esc}},
        {"A, F10", {'A', F10, Esc}},
        {"Insert, blanks typed", K{Ins} + Chars("   ") + K{Down, Esc, Esc}},
        {"a, Erase set", {'a', Down, Space, Esc, Esc}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSettings();
        NukeMethods.add("Keep");
        Type(EditNukeMethods, c.keys);
        // The unnamed method stays in the list; only the saved text leaves it out.
        ASSERT_EQ(Settings.NukeMethods.Count(), 2);
        const std::string saved = ComposeConfig(Settings);
        const std::size_t first = saved.find("nuke_name=");
        // 38 = 10 for "nuke_name=" + 26 for "Keep" padded with 22 blanks + 2 for CRLF.
        EXPECT_EQ(saved.substr(first, 38), "nuke_name=Keep" + Blanks(22) + "\r\n");
        // Searching again from just after the first match finds no second nuke_name line.
        EXPECT_EQ(saved.find("nuke_name=", first + 1), std::string::npos) << saved;
        // The saved text holds no nuke_action line, not even in the case where Erase was set on
        // the unnamed method.
        EXPECT_EQ(saved.find("nuke_action="), std::string::npos);
    }
}

TEST_F(ListEditorTest, NukeMethodNameAndCredits)
{
    struct Case {
        const char* what;
        K keys;  // in the form, from Name, ending with the form left
        std::string name;
        int remove_credits;
    };
    const Case cases[] = {
        {"Delete typed as the name", Chars("Delete") + K{Down, Esc}, "Delete" + Blanks(20), 7},
        {"3 typed", K{Down, Down, Down} + Chars("3") + K{Down, Esc}, Blanks(26), 3},
        {"x typed: refused, Esc puts 7 back", K{Down, Down, Down} + Chars("x") + K{Up, Esc, Esc}, Blanks(26), 7},
        {"-5 typed: refused, then 12", K{Down, Down, Down} + Chars("-5") + K{Down} + Chars("12") + K{Down, Esc},
         Blanks(26), 12},
        {"$FF typed", K{Down, Down, Down} + Chars("$FF") + K{Down, Esc}, Blanks(26), 255},
        {"passed over", K{Down, Down, Down, Down, Esc}, Blanks(26), 7},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        ResetSettings();
        // The credit value is set directly, so every case starts from 7.
        Settings.NukeMethods.Add()->remove_credits = 7;
        // Enter opens the form, the case's keys end by leaving it, and the last Esc leaves the
        // list.
        Type(EditNukeMethods, K{Enter} + tc.keys + K{Esc});
        EXPECT_EQ(NukeMethods.shown(1), tc.name);
        EXPECT_EQ(Settings.NukeMethods[1].remove_credits, tc.remove_credits);
    }
}

// Leaving the nuke method form with a value the next read of kor.cfg does
// not give back: a box says what that read makes of it, one key closes it,
// and the method keeps what was typed.
TEST_F(ListEditorTest, NukeMethodFormTellsWhatTheNextReadLoses)
{
    // Seven Downs from Name reach Move To.
    const K toMoveTo = K{Down, Down, Down, Down, Down, Down, Down};  // from Name
    // Two Ups from Name wrap round to External.
    const K toExternal = K{Up, Up};
    const struct {
        const char* what;
        K keys;  // from Name, ending with the form left
        std::vector<std::string> box;  // empty: no box
    } cases[] = {
        {"External with an argument", toExternal + Chars("scan.bat %1") + K{Down, Esc},
         {"External takes one word: 'scan.bat %1' is lost when kor.cfg is read again"}},
        {"Erase and Move To", K{Down, Space} + K{Down, Down, Down, Down, Down, Down} + Chars("c:\\nuked") + K{Down, Esc},
         {"Erase gives way to Move To"}},
        {"Erase and a Move To of two words: Erase stays",
         K{Down, Space} + K{Down, Down, Down, Down, Down, Down} + Chars("c:\\my dir") + K{Down, Esc},
         {"Move To takes one word: 'c:\\my dir' is lost when kor.cfg is read again"}},
        {"External with a comma", toExternal + Chars("a,b") + K{Down, Esc},
         {"External 'a,b' is read again as 'a'"}},
        {"both at once, left with F10", toMoveTo + Chars("x y") + K{Down, Down} + Chars("run it") + K{Down, F10},
         {"Move To takes one word: 'x y' is lost when kor.cfg is read again",
          "External takes one word: 'run it' is lost when kor.cfg is read again"}},
        {"one word in capitals", toExternal + Chars("SCAN.BAT") + K{Down, Esc}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSettings();
        NukeMethods.add("m");
        // When a box is expected, Space closes it first and Esc then leaves the list; otherwise
        // Esc alone leaves the list.
        const K leave = c.box.empty() ? K{Esc} : K{Space, Esc};
        RunAndLook(EditNukeMethods, K{Enter} + c.keys, [&] {
            // The message box's rows under its title, joined as one text: a
            // long line is broken at a blank.
            std::string shown;
            // Finds the first row holding the box's title.
            for (int r = 1; r <= 25; ++r) {
                const std::string row = ScreenText(r);
                const auto title = row.find("┤InfoBox├");
                if (title == std::string::npos) continue;
                // Slides right until the 11 columns from left read "┌══┤InfoBox", which finds the
                // top left corner.
                int left = 1;  // the column of the box's top left corner
                while (left < 70 && ScreenText(r, left, left + 10) != "┌══┤InfoBox") ++left;
                // The right edge is the first "┐" from the left corner on.
                int right = left;
                while (right < 80 && ScreenText(r, right, right) != "┐") ++right;
                // Takes each row below the title while the left column shows "║", reads it between
                // the borders, and drops trailing blanks.
                for (int inner = r + 1; inner < 25 && ScreenText(inner, left, left) == "║"; ++inner) {
                    std::string text = ScreenText(inner, left + 2, right - 1);
                    text.erase(text.find_last_not_of(' ') + 1);
                    // Joining with one blank puts a line that was broken at a blank back together,
                    // so the expected text need not know where the box breaks lines.
                    shown += (shown.empty() ? "" : " ") + text;
                }
                // Only the first box found is read.
                break;
            }
            std::string want;
            for (const std::string& line : c.box) want += (want.empty() ? "" : " ") + line;
            EXPECT_EQ(shown, want);
            // Checks separately, on any row, that a box shows up exactly when messages are
            // expected, so a case that expects no box also proves none appeared.
            const bool boxShown = [] {
                for (int r = 1; r <= 25; ++r)
                    if (ScreenText(r).find("InfoBox") != std::string::npos) return true;
                return false;
            }();
            EXPECT_EQ(boxShown, !c.box.empty());
        }, leave);
    }
    // The method keeps what was typed: the box tells, it changes nothing.
    EXPECT_EQ(Settings.NukeMethods[1].external.Str(), "SCAN.BAT");
    ResetSettings();
    NukeMethods.add("m");
    // Esc leaves the form, Space closes the box, and Esc leaves the list.
    Type(EditNukeMethods, K{Enter} + toExternal + Chars("scan.bat %1") + K{Down, Esc, Space, Esc});
    EXPECT_EQ(Settings.NukeMethods[1].external.Str(), "scan.bat %1");
}

TEST_F(ListEditorTest, NukeToggles)
{
    NukeMethods.add("m");
    // Column 27 is the mark cell inside "[ ]": the label starts at column 15 and its bracket is at
    // 26.
    auto at = [](int row, int help) {
        EXPECT_EQ(WhereX(), 27);
        EXPECT_EQ(WhereY(), row);
        EXPECT_EQ(HelpLine1(), HelpFirstLine(help));
    };
    StepHost host({[] { PushKeyCode(Enter); }, [] { PushKeyCode(Down); },
                   [&] {
                       // Enter opens the form on Name and Down moves to Erase on row 5, where the
                       // cursor shows.
                       at(5, 66);
                       EXPECT_TRUE(CursorShown());
                       PushKeyCode(Space);
                   },
                   [&] {
                       // The first Space sets the mark in the cell; the second clears it back to a
                       // blank.
                       EXPECT_EQ(CharAt(27, 5), 0xFE);
                       EXPECT_EQ(AttrAt(27, 5), 0x30);
                       PushKeyCode(Space);
                   },
                   [&] {
                       EXPECT_EQ(CharAt(27, 5), ' ');
                       PushKeyCode(Enter);
                   },
                   [&] {
                       // Enter in a toggle neither changes it nor moves to another field.
                       at(5, 66);  // Enter does nothing
                       PushKeyCode(Down);
                   },
                   [&] {
                       // Down moves to Diz It on row 6, whose help is 67.
                       at(6, 67);
                       PushKeyCode(Up);
                   },
                   [&] { PushKeyCode(Up); },
                   [&] {
                       // Two Ups from Diz It pass Erase and reach Name on row 4.
                       EXPECT_EQ(WhereY(), 4) << "Up from Erase goes to Name";
                       EXPECT_EQ(HelpLine1(), HelpFirstLine(65));
                       PushKeyCode(Esc);
                   },
                   [] { PushKeyCode(Esc); }});
    InstallHost(&host);
    EditNukeMethods();
    // The two Spaces cancel each other, so Erase ends cleared.
    EXPECT_FALSE(Settings.NukeMethods[1].erase);
    // The cursor that showed in the toggle is hidden again once the editor returns.
    EXPECT_FALSE(CursorShown());

    // F10 or Esc in a toggle leaves the form at once and keeps every change.
    for (int leave : {F10, Esc}) {
        SCOPED_TRACE(leave);
        ResetSettings();
        NukeMethods.add("m");
        // Sets Erase and then Diz It, leaves the form from Diz It, and leaves the list with the
        // final Esc.
        Type(EditNukeMethods, K{Enter} + Chars("Kill") + K{Down, Space, Down, Space, leave, Esc});
        EXPECT_EQ(NukeMethods.shown(1), "Kill" + Blanks(22));
        EXPECT_TRUE(Settings.NukeMethods[1].erase);
        EXPECT_TRUE(Settings.NukeMethods[1].dizit);
    }
}
