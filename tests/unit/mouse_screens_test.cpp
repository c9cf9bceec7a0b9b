// Clicks and the wheel on every screen: each does what the keys it stands
// for would do, and a click anywhere else changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "editors/forms.h"
#include "editors/list_editors.h"
#include "migrate/migrate.h"
#include "platform/program_exit.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "shell/pick_menu.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

KeyPress MouseKey(MouseButton button, int column, int row)
{
    KeyPress k{0, Scan::Mouse};
    k.mouse = {button, false, false, static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row)};
    return k;
}
KeyPress Click(int column, int row) { return MouseKey(MouseButton::Left, column, row); }
const KeyPress WheelUp = MouseKey(MouseButton::WheelUp, 40, 12);
const KeyPress WheelDown = MouseKey(MouseButton::WheelDown, 40, 12);
KeyPress Key(int code) { return KeyFromCode(code); }
std::vector<KeyPress> Keys(std::string_view text)
{
    std::vector<KeyPress> v;
    for (char c : text) v.push_back(Key(static_cast<unsigned char>(c)));
    return v;
}

// Gives the program one key press (or mouse report) each time it waits,
// running the check that goes with it first: the check sees the screen the
// program waits on.
class PressHost final : public Host {
public:
    struct Step {
        std::vector<KeyPress> presses;
        std::function<void()> check;
    };
    explicit PressHost(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void WaitForKeys() override
    {
        for (;;) {
            if (step_ >= steps_.size()) throw KeyScriptEnded{};
            const Step& s = steps_[step_];
            if (!checked_) {
                checked_ = true;
                if (s.check) s.check();
            }
            if (next_ < s.presses.size()) {
                PushKey(s.presses[next_++]);
                return;
            }
            ++step_;
            next_ = 0;
            checked_ = false;
        }
    }
    void PollKeys() override {}
    void ShowScreen() override {}
    bool Monochrome() const override { return false; }
    bool Done() const { return step_ + 1 == steps_.size() && next_ == steps_.back().presses.size(); }

private:
    std::vector<Step> steps_;
    std::size_t step_ = 0;
    std::size_t next_ = 0;
    bool checked_ = false;
};

// Runs a screen routine with the steps; true when it returned by itself.
bool RunScreen(const std::function<void()>& routine, std::vector<PressHost::Step> steps)
{
    PressHost host(std::move(steps));
    InstallHost(&host);
    try {
        routine();
    } catch (const KeyScriptEnded&) {
        return false;
    }
    EXPECT_TRUE(host.Done()) << "the screen returned before its last key";
    return true;
}

// The main menu's bar: the row of the entry it is on.
int BarRow()
{
    int found = 0;
    for (int row = 6; row <= 14; ++row)
        if (AttrsAre(row, 5, 23, 0x2F)) found = found ? -1 : row;
    return found;
}

struct MouseScreens : ::testing::Test {
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
    HeadlessScreen screen;
};

// The whole program, until its keys run out.
void RunProgram() { RunZazIze(); }

}  // namespace

// A single click on an entry of the main menu only moves the bar; a click on
// the entry the bar is on opens it.
TEST_F(MouseScreens, MainMenuClickMovesTheBarAndASecondClickOpens)
{
    TempWorkDir dir;
    const bool ended = RunScreen(RunProgram, {
        {{Click(10, 9)}, [] { EXPECT_EQ(BarRow(), 6); }},
        {{Click(10, 9)}, [] {
             EXPECT_EQ(BarRow(), 9) << "the bar moved to Dirfiles";
             EXPECT_EQ(ScreenText(4, 17, 30), "░░░░░░░░░░░░░░") << "nothing opened";
         }},
        {{Key(KeyCode::Esc)}, [] { EXPECT_EQ(ScreenText(4, 17, 30), "┌══┤DirFiles├═") << "the list opened"; }},
        {{Key(KeyCode::Down)}, [] { EXPECT_EQ(BarRow(), 9); }},
    });
    EXPECT_FALSE(ended);
}

TEST_F(MouseScreens, MainMenuIgnoresClicksOffItsEntriesAndOtherButtons)
{
    TempWorkDir dir;
    CellBuffer shown{};
    const bool ended = RunScreen(RunProgram, {
        {{Key(KeyCode::Down)}, [] {}},
        {{Click(40, 3), Click(3, 9), Click(25, 9), Click(10, 5), Click(10, 15), Click(26, 9),
          Click(10, 1), MouseKey(MouseButton::Right, 10, 9), MouseKey(MouseButton::Middle, 10, 7),
          MouseKey(MouseButton::Other, 10, 7)},
         [&] {
             EXPECT_EQ(BarRow(), 7);
             shown = ScreenCells();
         }},
        {{Key(KeyCode::Up)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "a click off the entries changed the screen"; }},
        {{}, [] { EXPECT_EQ(BarRow(), 6); }},
    });
    EXPECT_FALSE(ended);
}

// The wheel is Up and Down, and stops at the ends of the menu.
TEST_F(MouseScreens, MainMenuWheelMovesTheBarWithoutWrapping)
{
    TempWorkDir dir;
    const bool ended = RunScreen(RunProgram, {
        {{WheelUp}, [] { EXPECT_EQ(BarRow(), 6); }},
        {{WheelDown, WheelDown}, [] { EXPECT_EQ(BarRow(), 6) << "no wrap from the first entry"; }},
        {{Key(KeyCode::End)}, [] { EXPECT_EQ(BarRow(), 8); }},
        {{WheelDown}, [] { EXPECT_EQ(BarRow(), 14); }},
        {{WheelUp}, [] { EXPECT_EQ(BarRow(), 14) << "no wrap from the last entry"; }},
        {{}, [] { EXPECT_EQ(BarRow(), 13); }},
    });
    EXPECT_FALSE(ended);
}

// A pick menu that scrolls: a click on a row picks the item shown there.
TEST_F(MouseScreens, PickMenuClickPicksTheItemShownOnTheRow)
{
    PickMenu menu;
    menu.Init();
    menu.SetBounds(3, 5, 25, 15);  // nine rows
    menu.SetColors(15, 1, 15, 2, 15);
    menu.SetFrameStyle(1);
    for (int i = 1; i <= 20; ++i) menu.AddItem(" item " + std::to_string(i));
    HeadlessScreen::Keys({KeyCode::End});  // items 12 to 20 shown
    PushKey(Click(10, 6));
    PushKey(Click(10, 6));
    menu.Run(" Menu ");
    EXPECT_EQ(menu.Outcome, Outcomes::Enter);
    EXPECT_EQ(menu.Current, 12);
    menu.Done(false);
}

// In a list of 15 dirfiles the wheel scrolls the window as Up and Down; a
// click on a row makes it current, and only a second click on the row the
// click before it selected opens it.
TEST_F(MouseScreens, ListBrowserWheelScrollsAndClicksPickAndOpen)
{
    for (int i = 1; i <= 15; ++i) Settings.DirFiles.Add()->path = "c:\\bbbs\\filedirg." + std::to_string(100 + i);
    const auto row_shows = [](int row, int entry) {
        return ScreenText(row, 18, 37) == "c:\\bbbs\\filedirg." + std::to_string(100 + entry);
    };
    CellBuffer shown{};
    const bool ended = RunScreen(EditDirFiles, {
        {std::vector<KeyPress>(12, WheelDown), [&] { EXPECT_TRUE(row_shows(5, 1)); }},
        {std::vector<KeyPress>(9, WheelUp), [&] {
             EXPECT_TRUE(row_shows(5, 4)) << "the window scrolled by three";
             EXPECT_TRUE(row_shows(14, 13));
             EXPECT_EQ(AttrAt(18, 14), 0x3F) << "entry 13 is current";
         }},
        {{Click(30, 7)}, [&] {
             EXPECT_TRUE(row_shows(5, 4));
             EXPECT_EQ(AttrAt(18, 5), 0x3F) << "entry 4 is current, on the top row";
         }},
        {{Click(16, 8), Click(17, 8), Click(69, 8), Click(40, 4), Click(40, 15), Click(70, 8), Click(40, 21)},
         [&] {
             EXPECT_EQ(AttrAt(18, 7), 0x3F) << "entry 6 is current";
             EXPECT_EQ(AttrAt(18, 5), 0x2F);
             shown = ScreenCells();
         }},
        {{Click(68, 7)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "clicks off the rows changed the screen"; }},
        {{Key(KeyCode::Left)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "one click on the current row opened it"; }},
        {{Click(68, 7)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "a key between: the click before selected nothing"; }},
        {{Click(68, 7)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "a click after a key opened the row"; }},
        {{Key(KeyCode::Esc)}, [] {
             EXPECT_EQ(ScreenText(7, 24, 36), "┌══┤DirFile├═") << "the second click opened it";
             EXPECT_EQ(ScreenText(8, 25, 44), "c:\\bbbs\\filedirg.106");
         }},
        {{Click(30, 8)}, [&] { EXPECT_EQ(AttrAt(18, 7), 0x3F); }},
        {{WheelDown}, [&] { EXPECT_EQ(AttrAt(18, 8), 0x3F) << "entry 7 selected by a click"; }},
        {{Click(30, 9)}, [&] { EXPECT_EQ(AttrAt(18, 9), 0x3F) << "the wheel moved on to entry 8"; }},
        {{Key(KeyCode::Esc)}, [&] {
             EXPECT_EQ(AttrAt(18, 9), 0x3F) << "a click on the row the wheel moved to only selects it";
             EXPECT_NE(ScreenText(7, 24, 36), "┌══┤DirFile├═");
         }},
    });
    EXPECT_TRUE(ended);
}

// One click never opens, saves or quits: it selects the entry; only a second
// click on the entry the click before it selected opens it. A key in between
// starts over, and where the bar stands does not count.
TEST_F(MouseScreens, MainMenuOneClickNeverOpensSavesOrQuits)
{
    struct Case {
        const char* name;
        std::vector<KeyPress> before;  // brings the bar to the entry, or not
        int row;
        bool saved;                     // kor.cfg written after the second click
        bool ends;                      // the program ends after it
    };
    const Case cases[] = {
        {"Esc, then Exit (Save)", {Key(KeyCode::Esc)}, 14, true, true},
        {"End, Up, then Quit (Don't save)", {Key(KeyCode::End), Key(KeyCode::Up)}, 13, false, true},
        {"the first click at start-up", {}, 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSettings();
        TempWorkDir dir;
        const auto still_there = [&c] {
            EXPECT_EQ(BarRow(), c.row);
            EXPECT_FALSE(std::filesystem::exists("kor.cfg"));
            EXPECT_EQ(ScreenText(4, 17, 30), "░░░░░░░░░░░░░░") << "a form or list opened";
        };
        std::vector<PressHost::Step> steps = {
            {c.before, [] {}},
            {{Click(10, c.row)}, [&c] {
                 if (!c.before.empty()) {
                     EXPECT_EQ(BarRow(), c.row);
                 }
             }},
            {{Key(KeyCode::Left)}, still_there},
            {{Click(10, c.row)}, still_there},
            {{Click(10, c.row)}, still_there},
        };
        if (!c.ends) steps.push_back({{}, [] { EXPECT_EQ(ScreenText(4, 17, 30), "Global Options"); }});
        bool ended = false;
        try {
            (void)RunScreen(RunProgram, std::move(steps));
        } catch (const ProgramEnd&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(std::filesystem::exists("kor.cfg"), c.saved);
    }
}

// A paste outside a field is no key: the main menu, a list and a toggle form
// act on nothing in it (not its line breaks, its Space or its "a"), and a
// message box waiting for a key goes on waiting.
TEST_F(MouseScreens, APasteOutsideAFieldDoesNothing)
{
    const auto paste = [](std::string text) {
        KeyPress k{0, Scan::Paste};
        k.paste.text = std::move(text);
        return k;
    };
    TempWorkDir dir;
    CellBuffer shown{};
    EXPECT_FALSE(RunScreen(RunProgram, {
        {{Key(KeyCode::Down)}, [] {}},
        {{paste("x\r\n"), paste("\r")}, [&] {
             EXPECT_EQ(BarRow(), 7);
             shown = ScreenCells();
         }},
        {{Key(KeyCode::Down)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "a paste acted on the main menu"; }},
        {{}, [] { EXPECT_EQ(BarRow(), 8); }},
    }));

    Settings.NukeMethods.Add()->name = "Delete";
    EXPECT_TRUE(RunScreen(EditNukeMethods, {
        {{paste("a"), paste("\r"), paste(" ")}, [&] { shown = ScreenCells(); }},
        {{Key(KeyCode::Esc)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "a paste acted on the list"; }},
    }));
    EXPECT_EQ(Settings.NukeMethods.Count(), 1);

    EXPECT_TRUE(RunScreen(GlobalToggles, {
        {{paste(" "), paste("\x1b")}, [&] { shown = ScreenCells(); }},
        {{Key(KeyCode::Esc)}, [&] { EXPECT_EQ(ScreenCells(), shown) << "a paste acted on the toggle form"; }},
    }));
    EXPECT_FALSE(Settings.bbbs333);

    const std::string message = "Could not find external.bbb in specified path..";
    EXPECT_TRUE(RunScreen(MigrateFromBbbs, {
        {Keys("nowhere"), [] {}},
        {{Key(KeyCode::Enter)}, [] {}},
        {{paste("\r")}, [&] { EXPECT_EQ(ScreenText(15, InfoBoxPlace(message).x1 + 2, InfoBoxPlace(message).x1 + 8), "Could n"); }},
        {{Key(KeyCode::Enter)}, [&] {
             EXPECT_EQ(ScreenText(15, InfoBoxPlace(message).x1 + 2, InfoBoxPlace(message).x1 + 8), "Could n")
                 << "a paste closed the message";
         }},
    }));
}

// The wheel moves the focus of a toggle form and of the nuke method form as
// Up and Down, without wrapping at the ends; on a toggle, one click only
// selects, a second click on it flips it, a key in between starts over.
TEST_F(MouseScreens, TogglesWheelAndTheSecondClick)
{
    EXPECT_TRUE(RunScreen(LogLevelToggles, {
        {{WheelUp}, [] { EXPECT_EQ(WhereY(), 5); }},
        {{WheelDown, WheelDown}, [] { EXPECT_EQ(WhereY(), 5) << "no wrap from the first line"; }},
        {{Key(KeyCode::Up), Key(KeyCode::Up), Key(KeyCode::Up)}, [] { EXPECT_EQ(WhereY(), 7); }},
        {{WheelDown}, [] { EXPECT_EQ(WhereY(), 16) << "Up wraps"; }},
        {{WheelUp}, [] { EXPECT_EQ(WhereY(), 16) << "no wrap from the last line"; }},
        {{WheelDown}, [] { EXPECT_EQ(WhereY(), 15); }},
        {{Click(20, 16)}, [] { EXPECT_EQ(WhereY(), 16); }},
        {{Key(KeyCode::Left)}, [] { EXPECT_FALSE(Settings.loglevel.Has(LogFlag::EraseFiles)) << "one click flipped"; }},
        {{Click(20, 16)}, [] { EXPECT_FALSE(Settings.loglevel.Has(LogFlag::EraseFiles)); }},
        {{Click(20, 16)}, [] { EXPECT_FALSE(Settings.loglevel.Has(LogFlag::EraseFiles)) << "a key between"; }},
        {{Key(KeyCode::Esc)}, [] { EXPECT_TRUE(Settings.loglevel.Has(LogFlag::EraseFiles)) << "the second click"; }},
    }));

    Settings.NukeMethods.Add()->name = "Delete";
    EXPECT_TRUE(RunScreen([] { EditNukeMethod(1); }, {
        {{Key(KeyCode::Down)}, [] {}},
        {{Click(20, 5)}, [] { EXPECT_EQ(WhereY(), 5) << "the focus is on Erase"; }},
        {{WheelDown}, [] { EXPECT_EQ(CharAt(27, 5), ' ') << "one click on the focused toggle flipped it"; }},
        {{WheelUp}, [] { EXPECT_EQ(WhereY(), 6); }},
        {{WheelUp}, [] { EXPECT_EQ(WhereY(), 5); }},
        {{WheelUp}, [] { EXPECT_EQ(WhereY(), 4); }},
        {{Key(KeyCode::Esc)}, [] { EXPECT_EQ(WhereY(), 4) << "no wrap from the first field"; }},
    }));
    EXPECT_FALSE(Settings.NukeMethods[1].erase);
}

// A click on a line of a toggle form moves there; a click on the current
// line flips it, as Space. Headings, the frame and the help do nothing.
TEST_F(MouseScreens, ToggleFormClickMovesAndAClickOnTheCurrentLineFlips)
{
    CellBuffer shown{};
    const bool ended = RunScreen(LogLevelToggles, {
        {{Click(20, 9)}, [] { EXPECT_FALSE(Settings.loglevel.Has(LogFlag::MoveFiles)); }},
        {{Click(20, 9)}, [] {
             EXPECT_EQ(WhereY(), 9) << "the focus is on Moving Files";
             EXPECT_EQ(CharAt(36, 9), ' ');
             EXPECT_EQ(ScreenText(21, 6, 20), std::string(SplitHelpText(HelpText(100)).first.substr(0, 15)));
         }},
        {{Click(20, 8), Click(13, 10), Click(39, 10), Click(20, 4), Click(20, 21)}, [&] {
             EXPECT_TRUE(Settings.loglevel.Has(LogFlag::MoveFiles));
             EXPECT_EQ(CharAt(36, 9), 0xFE);
             shown = ScreenCells();
         }},
        {{Click(30, 16)}, [&] {
             EXPECT_EQ(ScreenCells(), shown) << "a click off the lines changed the screen";
             EXPECT_EQ(WhereY(), 9);
         }},
        {{Key(KeyCode::Esc)}, [] {
             EXPECT_EQ(WhereY(), 16);
             EXPECT_FALSE(Settings.loglevel.Has(LogFlag::EraseFiles));
         }},
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(Settings.loglevel.Has(LogFlag::MoveFiles), true);
}

// A click on the fourth field of Global options shows its help, and what is
// typed then goes into that field; the fields passed over keep their values.
TEST_F(MouseScreens, GlobalOptionsClickOnAFieldMovesTheFocusThere)
{
    Settings.tempdir = "c:\\temp";
    const bool ended = RunScreen(GlobalOptions, {
        {{Click(20, 8)}, [] {}},
        {Keys("abc"), [] {
             EXPECT_EQ(ScreenText(21, 6, 25), std::string(SplitHelpText(HelpText(20)).first.substr(0, 20)));
             EXPECT_EQ(AttrAt(28, 5), 0x30) << "the first field's selection is gone";
         }},
        {{Key(KeyCode::Down), Key(KeyCode::Esc)}, [] { EXPECT_EQ(ScreenText(8, 28, 31), "abc."); }},
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(Settings.userfile.Str(), "abc");
    EXPECT_EQ(Settings.tempdir.Str(), "c:\\temp");
}

// A click inside the focused field puts the cursor on the character clicked,
// or just past the end of the text; typing then goes there.
TEST_F(MouseScreens, ClickInsideTheFieldPlacesTheCursor)
{
    Settings.tempdir = "c:\\temp";
    const bool ended = RunScreen(GlobalOptions, {
        {{Click(31, 5)}, [] {}},
        {Keys("X"), [] {
             EXPECT_EQ(WhereX(), 31);
             EXPECT_EQ(AttrAt(28, 5), 0x30) << "the selection went";
         }},
        {{Click(60, 5)}, [] { EXPECT_EQ(ScreenText(5, 28, 36), "c:\\Xtemp."); }},
        {Keys("Z"), [] { EXPECT_EQ(WhereX(), 36); }},
        {{Click(28, 5), Click(27, 5), Click(20, 5), Click(75, 5), Click(28, 4), Click(40, 21)}, [] {
             EXPECT_EQ(ScreenText(5, 28, 37), "c:\\XtempZ.");
         }},
        {{Key(KeyCode::Down), Key(KeyCode::Esc)}, [] { EXPECT_EQ(WhereX(), 28); }},
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(Settings.tempdir.Str(), "c:\\XtempZ");
}

// The registration number keeps its rules when a click leaves it: the text
// typed is taken back as a number, and one the setting cannot hold keeps
// the focus in the field.
TEST_F(MouseScreens, ClickLeavingANumberFieldStoresTheNumber)
{
    const bool ended = RunScreen(GlobalOptions, {
        {{Click(30, 14)}, [] {}},
        {Keys("99999"), [] {}},
        {{Click(20, 13)}, [] {}},
        {Keys("9999"), [] {
             EXPECT_EQ(ScreenText(21, 6, 44), "BBBS Reg.# takes 0 to 65535, not 99999.");
             EXPECT_EQ(WhereY(), 14);
         }},
        {{Click(20, 13)}, [] {}},
        {{Key(KeyCode::Esc)}, [] { EXPECT_EQ(ScreenText(21, 6, 25), std::string(SplitHelpText(HelpText(25)).first.substr(0, 20))); }},
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(Settings.bbbsregnum, 9999);
}

// The nuke method form: a click on a toggle moves there, a second click
// flips it; a click on a text field from a toggle moves there.
TEST_F(MouseScreens, NukeMethodFormTogglesAndFields)
{
    Settings.NukeMethods.Add()->name = "Delete";
    const bool ended = RunScreen([] { EditNukeMethod(1); }, {
        {{Click(20, 5)}, [] {}},
        {{Click(15, 5)}, [] {
             EXPECT_EQ(WhereY(), 5) << "the focus is on Erase";
             EXPECT_EQ(CharAt(27, 5), ' ');
         }},
        {{Click(28, 6)}, [] { EXPECT_EQ(CharAt(27, 5), 0xFE) << "the second click flipped Erase"; }},
        {{Click(40, 9)}, [] {
             EXPECT_EQ(WhereY(), 6) << "the focus is on Diz It";
             EXPECT_EQ(CharAt(27, 6), ' ') << "the click that moved there flipped nothing";
         }},
        {Keys("u"), [] { EXPECT_EQ(WhereY(), 9); }},
        {{Key(KeyCode::Down), Key(KeyCode::Esc)}, [] {}},
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Settings.NukeMethods[1].erase);
    EXPECT_FALSE(Settings.NukeMethods[1].dizit);
    EXPECT_EQ(Settings.NukeMethods[1].notify_user_file.Str(), "u");
}

// The file type form: two fields share a row, each clicked on its own half.
TEST_F(MouseScreens, FileTypeFormFieldsSharingARow)
{
    Settings.FileTypes.Add()->name = "ZIP";
    const bool ended = RunScreen([] { EditFileType(1); }, {
        {{Click(45, 4)}, [] {}},
        {Keys("PK"), [] { EXPECT_EQ(ScreenText(21, 6, 25), std::string(SplitHelpText(HelpText(52)).first.substr(0, 20))); }},
        {{Click(10, 4)}, [] {}},
        {Keys("00"), [] { EXPECT_EQ(WhereX(), 27); }},
        {{Key(KeyCode::Down), Key(KeyCode::Esc)}, [] {}},
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(Settings.FileTypes[1].recognition_bytes.Str(), "PK");
    EXPECT_EQ(Settings.FileTypes[1].recognition_offset.Str(), "00");
}

// A one-field box: a click in the field places the cursor, a click anywhere
// else does nothing; the message box waits for a key or a click on it.
TEST_F(MouseScreens, MigrationPathBoxAndItsMessage)
{
    TempWorkDir dir;
    const std::string message = "Could not find external.bbb in specified path..";
    const InfoBoxSpan box = InfoBoxPlace(message);
    CellBuffer shown{};
    const bool ended = RunScreen(MigrateFromBbbs, {
        {Keys("nowhere"), [] {}},
        {{Click(28, 8)}, [] {}},
        {Keys("X"), [] { EXPECT_EQ(WhereX(), 28); }},
        {{Click(40, 3), Click(24, 8), Click(40, 21), Key(KeyCode::Enter)}, [&] {
             EXPECT_EQ(ScreenText(8, 25, 33), "nowXhere.");
             shown = ScreenCells();
         }},
        {{Click(box.x1 - 1, 15), Click(40, 8), WheelDown}, [&] { EXPECT_EQ(ScreenText(15, box.x1 + 2, box.x1 + 8), "Could n"); }},
        {{Click(box.x2, 16)}, [&] { EXPECT_EQ(ScreenText(15, box.x1 + 2, box.x1 + 8), "Could n") << "still waiting"; }},
    });
    EXPECT_TRUE(ended) << "a click on the message box ends the wait";
    EXPECT_FALSE(ScreenSaved());
}
