#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/program_exit.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// Runs the whole program in-process until the key script ends or the
// program does; returns the exit code, or -1 when the keys ran out first.
int RunProgram()
{
    try {
        RunZazIze();
    } catch (const ProgramEnd& end) {
        return end.code;
    } catch (const KeyScriptEnded&) {
        return -1;
    }
    return -2;
}

// n cells of the shaded background.
std::string Shade(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "░";
    return s;
}

int BarRow()
{
    int found = 0;
    for (int row = 6; row <= 14; ++row)
        if (AttrsAre(row, 5, 23, 0x2F)) found = found ? -1 : row;
    return found;
}

}  // namespace

TEST(Shell, FirstScreenShowsBackgroundTitleAndMainMenu)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    EXPECT_EQ(RunProgram(), -1);
    // Shaded background everywhere outside the title, the menu and its shadow.
    EXPECT_EQ(CharAt(1, 1), 0xB0);
    EXPECT_EQ(AttrAt(1, 1), 0x7F);
    EXPECT_EQ(CharAt(80, 25), 0xB0);
    EXPECT_EQ(AttrAt(80, 25), 0x7F);
    EXPECT_EQ(CharAt(9, 1), 0xB0);
    EXPECT_EQ(CharAt(71, 1), 0xB0);
    EXPECT_EQ(ScreenText(1, 10, 12), "KOR");
    EXPECT_NE(CharAt(70, 1), 0xB0);
    EXPECT_TRUE(AttrsAre(1, 1, 80, 0x7F));
    // The banner lines were painted over.
    EXPECT_EQ(CharAt(1, 2), 0xB0);
    // The menu.
    EXPECT_EQ(ScreenText(5, 3, 25), "┌──┤ Main Menu ├──────┐");
    EXPECT_EQ(ScreenText(6, 5, 23), " Global options    ");
    EXPECT_EQ(ScreenText(13, 5, 23), " Quit (Don't save) ");
    EXPECT_EQ(ScreenText(14, 5, 23), " Exit (Save)       ");
    EXPECT_EQ(ScreenText(15, 3, 25), "└─────────────────────┘");
    EXPECT_EQ(BarRow(), 6);
    EXPECT_EQ(AttrAt(26, 6), 0x08);
    EXPECT_EQ(CharAt(26, 6), 0xB0);
    EXPECT_EQ(AttrAt(5, 16), 0x08);
    EXPECT_FALSE(CursorShown());
    EXPECT_FALSE(std::filesystem::exists("kor.cfg"));
}

TEST(Shell, EscMovesTheBarToExitInsAndDelDoNothing)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    StepHost host({
        [] { PushKeyCode(KeyCode::Down); },
        [] { EXPECT_EQ(BarRow(), 7); PushKeyCode(KeyCode::Ins); },
        [] { EXPECT_EQ(BarRow(), 7); PushKeyCode(KeyCode::Del); },
        [] { EXPECT_EQ(BarRow(), 7); PushKeyCode(KeyCode::Esc); },
        [] { EXPECT_EQ(BarRow(), 14); PushKeyCode(KeyCode::Esc); },
        [] { EXPECT_EQ(BarRow(), 14); },
    });
    InstallHost(&host);
    EXPECT_EQ(RunProgram(), -1);
    EXPECT_EQ(BarRow(), 14);
}

TEST(Shell, TheBarReturnsToTheEntryThatWasUsed)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    HeadlessScreen::Keys({KeyCode::Down, KeyCode::Down, KeyCode::Enter, KeyCode::Esc});
    EXPECT_EQ(RunProgram(), -1);
    EXPECT_EQ(BarRow(), 8);  // back from the LogLevel toggles form
    EXPECT_EQ(ScreenText(3, 13, 20), "░░░░░░░░");  // the form is gone
    EXPECT_EQ(ScreenText(5, 3, 25), "┌──┤ Main Menu ├──────┐");
}

TEST(Shell, QuitShowsTheClosingScreenAndWritesNothing)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    HeadlessScreen::Keys({KeyCode::Up, KeyCode::Up, KeyCode::Enter});
    EXPECT_EQ(RunProgram(), 0);
    const char* lines[] = {
        "Korvane Configuration Utility for __ WideBeta 2",
        "",
        "If you want some extra functionality, and more control, you should probably",
        "go through the KOR.CFG to adjust settings to be just the way you like them.",
        "But you probably don't want to do that unless you are a KOR guru ;)",
        "",
        "Bug reports and suggestions goes to: ",
    };
    for (int row = 1; row <= 7; ++row) {
        const std::string expected = lines[row - 1];
        EXPECT_EQ(ScreenText(row, 1, static_cast<int>(expected.size())), expected) << row;
    }
    EXPECT_NE(ScreenText(7).find('@'), std::string::npos);
    for (int row = 1; row <= 25; ++row) EXPECT_TRUE(AttrsAre(row, 1, 80, 0x07)) << row;
    EXPECT_EQ(ScreenText(8), std::string(80, ' '));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 8);
    EXPECT_TRUE(CursorShown());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A hand-edited kor.cfg: one box at the start with how many lines a save
// drops or changes and the first of them; a key closes it and the main
// menu is there.
TEST(Shell, AHandEditedKorCfgIsToldInOneBoxAtTheStart)
{
    TempWorkDir dir;
    {
        std::ofstream f("kor.cfg", std::ios::binary);
        f << "tempdir=c:\\temp\r\nfrob=1\r\nuse4dos=yes\r\nzip.define=0,PK\r\nzip.desc=5,0\r\nA note\r\n"
             "tempdir=c:\\tmp\r\n";
    }
    HeadlessScreen screen;
    StepHost host({
        [] {
            const auto inside = [](std::string text) { return "║ " + text.append(73 - text.size(), ' ') + "║"; };
            std::string top = "┌══┤ kor.cfg ├", bottom = "└";
            for (int i = 0; i < 61; ++i) top += "═";
            for (int i = 0; i < 74; ++i) bottom += "═";
            const std::string rows[] = {
                top + "┐",
                inside("A save drops or changes 5 lines of kor.cfg:"),
                inside("1: tempdir: set again on line 7, which wins"),
                inside("2: unknown key 'frob': a save drops this line"),
                inside("3: use4dos: 'yes' is neither TRUE nor FALSE: read as FALSE"),
                inside("5: zip.desc: length 0 is not above 0: a save drops this line"),
                inside("zazize --check lists them all."),
                bottom + "┘",
            };
            for (int row = 7; row <= 14; ++row) {
                EXPECT_EQ(ScreenText(row, 3, 78), rows[row - 7]) << row;
                EXPECT_TRUE(AttrsAre(row, 3, 78, 0x2F)) << row;
            }
            EXPECT_TRUE(AttrsAre(15, 5, 80, 0x08));  // the shadow
            PushKeyCode(KeyCode::Enter);
        },
        [] {
            EXPECT_EQ(BarRow(), 6);
            EXPECT_EQ(ScreenText(10, 30, 70), Shade(41));  // the box is gone
        },
    });
    InstallHost(&host);
    EXPECT_EQ(RunProgram(), -1);
}

// No box for the presets (no kor.cfg) or for a file the program wrote.
TEST(Shell, NoBoxAtTheStartForThePresetsOrAFileTheProgramWrote)
{
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "a file the program wrote" : "the presets");
        TempWorkDir dir;
        if (written) {
            std::filesystem::copy_file(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "tests/data/full.kor.cfg",
                                       "kor.cfg");
            // Hand edits, then the program's own save.
            std::ofstream(std::filesystem::path("kor.cfg"), std::ios::binary | std::ios::app)
                << "frob=1\r\nnote\r\n";
            HeadlessScreen screen;
            HeadlessScreen::Keys({KeyCode::Enter, KeyCode::Up, KeyCode::Enter});  // the box, then Exit (Save)
            ASSERT_EQ(RunProgram(), 0);
        }
        HeadlessScreen screen;
        StepHost host({
            [] {
                EXPECT_EQ(BarRow(), 6);
                EXPECT_EQ(ScreenText(7, 30, 78), Shade(49));
            },
        });
        InstallHost(&host);
        EXPECT_EQ(RunProgram(), -1);
    }
}
