#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "editors/forms.h"
#include "screen/line_editor.h"
#include "test_support.h"

namespace {

using K = KeyScript;
constexpr int Enter = KeyCode::Enter, Esc = KeyCode::Esc, Up = KeyCode::Up, Down = KeyCode::Down,
              F10 = KeyCode::F10, Space = KeyCode::Space, CtrlY = 25;


// Runs a form with one key typed per wait; the form must return by itself.
void RunForm(void (*form)(), const K& keys)
{
    TypistHost typist(keys);
    InstallHost(&typist);
    const CellBuffer before = ScreenCells();
    form();
    EXPECT_EQ(typist.Typed(), keys.size()) << "the form left before its last key";
    EXPECT_EQ(ScreenCells(), before) << "leaving the form restores the screen";
    EXPECT_FALSE(ScreenSaved());
}

struct FormTest : ::testing::Test {
    void SetUp() override { ResetSettings(); }
    HeadlessScreen screen;
};

}  // namespace

TEST_F(FormTest, GlobalOptionsLayoutShowsTheValues)
{
    Settings.tempdir = std::string(60, 't');
    Settings.redirect_ext = ">nul";
    Settings.bbbsregnum = 4711;
    StepHost host({[] {
        EXPECT_EQ(ScreenText(4, 13, 34), "┌══┤Global Options├═══");
        EXPECT_EQ(ScreenText(5, 15, 74), "TempDir   : [" + std::string(46, 't') + "]");
        EXPECT_EQ(ScreenText(6, 15, 74), "BuedDir   : [" + std::string(46, '.') + "]");
        EXPECT_EQ(ScreenText(10, 15, 27), "NukeMsgFile:[");
        EXPECT_EQ(ScreenText(13, 15, 38), "Redirectst: [>nul......]");
        EXPECT_EQ(ScreenText(14, 15, 33), "BBBS Reg.#: [4711.]");
        EXPECT_TRUE(AttrsAre(14, 15, 27, 0x30));
        EXPECT_EQ(AttrAt(28, 5), 0x03);  // the first field's value shows selected
        EXPECT_EQ(ScreenText(21, 6, 15), "[Mandatory");  // help 17 for field 1
        PushKeyCode(KeyCode::Esc);
    }});
    InstallHost(&host);
    GlobalOptions();
    EXPECT_FALSE(ScreenSaved());
}

TEST_F(FormTest, EscOrF10AtOnceChangeNothing)
{
    Settings.tempdir = "c:\\temp";
    for (int key : {Esc, F10}) {
        RunForm(GlobalOptions, {key});
        EXPECT_EQ(Settings.tempdir.Str(), "c:\\temp");
        RunForm(GlobalToggles, {key});
        RunForm(LogLevelToggles, {key});
        EXPECT_TRUE(Settings.mode50);
        EXPECT_EQ(Settings.loglevel.Bits, 0);
    }
}

TEST_F(FormTest, GlobalOptionsEditsGoStraightIntoSettings)
{
    // Up from field 1 is field 10, the registration number.
    RunForm(GlobalOptions, K{Up} + Chars("65535") + K{Down} + Chars("d:\\tmp") + K{Down, Esc});
    EXPECT_EQ(Settings.bbbsregnum, 65535);
    EXPECT_EQ(Settings.tempdir.Str(), "d:\\tmp");
    // An emptied field stores 0, and coming back shows 0.
    RunForm(GlobalOptions, K{Up, CtrlY, Down, Esc});
    EXPECT_EQ(Settings.bbbsregnum, 0);
    StepHost host({[] { PushKeyCode(Up); },
                   [] {
                       EXPECT_EQ(ScreenText(14, 28, 32), "0....");
                       PushKeyCode(Esc);
                   }});
    InstallHost(&host);
    GlobalOptions();
}

// A registration number the setting cannot hold is refused where it is
// typed: the help box names the range, and no key leaves the field until
// the number is mended or Esc puts back the one it had.
TEST_F(FormTest, RegistrationNumberOutOfRangeKeepsTheFocus)
{
    const struct {
        const char* typed;
        int leave;  // the key that tries to leave the field
    } refused[] = {
        {"99999", Down}, {"65536", Up}, {"-1", Enter}, {"abc", Down}, {"70000", Enter},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.leave));
        Settings.bbbsregnum = 4711;
        StepHost host({
            [] { PushKeyCode(Up); },  // keys typed ahead of Up would be dropped
            [&] {
                HeadlessScreen::Type(c.typed);
                PushKeyCode(c.leave);
            },
            [&] {
                EXPECT_EQ(ScreenText(21, 6, 75),
                          ("BBBS Reg.# takes 0 to 65535, not " + std::string(c.typed) + ".").append(70, ' ').substr(0, 70));
                EXPECT_EQ(ScreenText(22, 6, 64), "Type a number from 0 to 65535, or Esc to put back 4711.    ");
                EXPECT_EQ(WhereY(), 14);  // the focus stays
                EXPECT_EQ(ScreenText(14, 28, 32), (std::string(c.typed) + ".....").substr(0, 5));
                EXPECT_EQ(Settings.bbbsregnum, 4711);
                // Mended: taken, and the focus moves on.
                HeadlessScreen::Type("12345");
                PushKeyCode(Down);
            },
            [] {
                EXPECT_EQ(WhereY(), 5);
                EXPECT_EQ(Settings.bbbsregnum, 12345);
                PushKeyCode(Esc);
            },
        });
        InstallHost(&host);
        GlobalOptions();
        EXPECT_EQ(Settings.bbbsregnum, 12345);
    }

    // F10 does not leave the refused text either; Esc on it puts the old
    // number back and keeps the focus; a second Esc leaves the form.
    Settings.bbbsregnum = 4711;
    StepHost host({
        [] {
            PushKeyCode(Up);
            HeadlessScreen::Type("99999");
            PushKeyCode(Down);
        },
        [] { PushKeyCode(F10); },
        [] {
            EXPECT_EQ(WhereY(), 14);
            EXPECT_EQ(ScreenText(21, 6, 44), "BBBS Reg.# takes 0 to 65535, not 99999.");
            PushKeyCode(Esc);
        },
        [] {
            EXPECT_EQ(WhereY(), 14);
            EXPECT_EQ(ScreenText(14, 28, 32), "4711.");
            EXPECT_EQ(ScreenText(21, 6, 15), "          ");  // help 26 is empty
            PushKeyCode(Esc);
        },
    });
    InstallHost(&host);
    GlobalOptions();
    EXPECT_EQ(Settings.bbbsregnum, 4711);
    EXPECT_FALSE(ScreenSaved());
}

TEST_F(FormTest, RedirectAcceptsTenCharactersAndEscUndoesOnlyThatField)
{
    RunForm(GlobalOptions, K{Up, Up} + Chars("123456789012") + K{Enter, Esc});
    EXPECT_EQ(Settings.redirect_ext.Str(), "1234567890");
    RunForm(GlobalOptions, K{Down} + Chars("xyz") + K{Esc, Esc});
    EXPECT_TRUE(Settings.bueddir.Empty());
}

TEST_F(FormTest, GlobalTogglesShowPresetsAndSpaceFlips)
{
    StepHost host({[] {
        for (int row = 5; row <= 13; ++row)
            EXPECT_EQ(CharAt(46, row), row == 10 ? 0xFE : ' ') << "row " << row;
        EXPECT_EQ(ScreenText(5, 15, 47), "BBBS v3.33 (WideBeta9 and Up) [ ]");
        EXPECT_EQ(WhereX(), 46);
        EXPECT_EQ(WhereY(), 5);
        EXPECT_TRUE(CursorShown());
        PushKeyCode(Up);
    }, [] {
        EXPECT_EQ(WhereY(), 13);  // Up on the first line goes to the last
        PushKeyCode(Down);
    }, [] {
        EXPECT_EQ(WhereY(), 5);
        PushKeyCode(Space);
    }, [] {
        EXPECT_EQ(CharAt(46, 5), 0xFE);
        EXPECT_EQ(AttrAt(46, 5), 0x30);
        PushKeyCode(Space);
    }, [] {
        EXPECT_EQ(CharAt(46, 5), ' ');
        PushKeyCode(Esc);
    }});
    InstallHost(&host);
    GlobalToggles();
    EXPECT_FALSE(Settings.bbbs333);
    RunForm(GlobalToggles, K{Down, Down, Down, Down, Down, Space, Down, Space, F10});
    EXPECT_FALSE(Settings.mode50);
    EXPECT_TRUE(Settings.use4dos);
}

TEST_F(FormTest, LogLevelTogglesSetOneBitAndSkipTheHeadings)
{
    Settings.loglevel.Bits = 0x0010;  // a bit without a name stays as it is
    StepHost host({[] {
        EXPECT_EQ(ScreenText(4, 15, 37), "Userlevel/Info         ");
        EXPECT_TRUE(AttrsAre(4, 15, 37, 0x38));
        EXPECT_EQ(ScreenText(8, 15, 37), "Bughunting/Debuging    ");
        for (int row : {5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16}) EXPECT_EQ(CharAt(36, row), ' ');
        PushKeyCode(Space);
    }, [] { PushKeyCode(Up); }, [] {
        EXPECT_EQ(WhereY(), 16);  // the last line, Erasing Files
        PushKeyCode(Down);
    }, [] {
        EXPECT_EQ(WhereY(), 5);
        PushKeyCode(Down);
    }, [] { PushKeyCode(Down); }, [] { PushKeyCode(Down); }, [] {
        EXPECT_EQ(WhereY(), 9);  // row 8 is a heading
        PushKeyCode(Esc);
    }});
    InstallHost(&host);
    LogLevelToggles();
    EXPECT_EQ(Settings.loglevel.Bits, 0x0014);
}
