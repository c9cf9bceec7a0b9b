// Keys typed ahead: several keys reaching the program in one write are all
// acted on, in order, an Esc among them included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

}  // namespace

// Esc puts the bar on "Exit (Save)", Enter takes it.
TEST(WholeProgramKeys, EscAndEnterInOneWriteSaveAndEnd)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
    t.Raw("\x1b\r");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "kor.cfg"));
}

// Enter opens Global Options, the letter replaces the first field's value and
// Esc undoes that edit: the form stays open with the value back, untouched,
// so that the next Esc leaves it.
TEST(WholeProgramKeys, EnterLetterAndEscInOneWriteUndoTheLetterInTheForm)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "tempdir=c:\\temp\r\n");
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    t.Raw("\rx\x1b");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    const std::string field = "TempDir   : [c:\\temp" + std::string(39, '.') + "]";
    EXPECT_TRUE(t.WaitFor(field)) << t.Line(5);
    EXPECT_NE(t.Line(4).find("Global Options"), std::string::npos) << t.Line(4);

    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));
    t.Raw("\x1b\r");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_NE(ReadFile(dir.Path() / "kor.cfg").find("\r\ntempdir=c:\\temp\r\n"), std::string::npos);
}

// A terminal of 80x24, the size xterm, PuTTY and most desktop terminals open
// at: the screen shows at once, rows 1 to 24. A field is edited, Tab takes
// the focus to the next field and Shift+Tab back (no Tab is typed into the
// value); Ctrl+V, for keyboards without Insert, adds a dirfile; the save
// keeps both.
TEST(WholeProgramKeys, At80x24AFieldIsEditedWithTabADirfileAddedWithCtrlVAndSaved)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "tempdir=c:\\temp\r\n");
    TmuxSession t(dir.Path(), Binary, "xterm-256color", 80, 24);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    EXPECT_EQ(t.Screen().size(), 24u);
    EXPECT_NE(t.Line(1).find("KOR Configuration v1.00"), std::string::npos) << t.Line(1);
    std::string shade;
    for (int i = 0; i < 80; ++i) shade += "\u2591";
    EXPECT_EQ(t.Line(24), shade) << "row 24: the shaded background";

    Key(t, "Enter", "Global Options");
    Type(t, "/var/kor/tmp");
    Key(t, "Tab", "[Optional] Path to BUEd");
    Key(t, "BTab", "TempDir   : [/var/kor/tmp....");
    Key(t, "Tab", "[Optional] Path to BUEd");
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Options"));

    Key(t, "Down", "Global toggles");
    ASSERT_TRUE(BarOn(t, 7));
    t.Keys("Down Down");
    ASSERT_TRUE(BarOn(t, 9));
    Key(t, "Enter", "DirFiles");
    Key(t, "C-v", "\u2524DirFile\u251c");
    Type(t, "/bbs/filedirg.002");
    t.Keys("Enter");
    ASSERT_TRUE(Gone(t, "\u2524DirFile\u251c"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "DirFiles"));
    t.Raw("\x1b\r");
    EXPECT_EQ(t.WaitExit(), 0);
    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    EXPECT_NE(saved.find("\r\ntempdir=/var/kor/tmp\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\ndirfile=/bbs/filedirg.002\r\n"), std::string::npos) << saved;
}

// tmux's status line in a terminal of 80x24 leaves 80x23: the screen shows
// at once, rows 1 to 23, the QuickHelp box whole on its last rows; a field
// is edited and saved.
TEST(WholeProgramKeys, At80x23AFieldIsEditedAndSaved)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "tempdir=c:\\temp\r\n");
    TmuxSession t(dir.Path(), Binary, "xterm-256color", 80, 23);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    EXPECT_EQ(t.Screen().size(), 23u);
    EXPECT_NE(t.Line(1).find("KOR Configuration v1.00"), std::string::npos) << t.Line(1);

    Key(t, "Enter", "Global Options");
    EXPECT_TRUE(t.WaitFor("QuickHelp"));
    EXPECT_NE(t.Line(23).find("\u2514\u2550\u2550"), std::string::npos) << "row 23: the box's bottom edge, " << t.Line(23);
    Type(t, "/var/kor/tmp");
    LeaveGlobalOptions(t);
    SaveAndExit(t);
    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    EXPECT_NE(saved.find("\r\ntempdir=/var/kor/tmp\r\n"), std::string::npos) << saved;
}

// Alt+[ sends Esc and "[": with nothing after it within the escape delay it
// is those keys as typed, and a key pressed later is a key of its own, not
// the end of a cursor key ("ESC [ B" would be Down).
TEST(WholeProgramKeys, AHeldEscapeSequenceIsTheKeysTypedOnceTheDelayPasses)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_TRUE(BarOn(t, 6));
    t.Raw("\x1b[");
    ASSERT_TRUE(BarOn(t, 14)) << "Esc moves the bar to Exit (Save)";
    t.Raw("B");
    t.Keys("Up");  // a key the program answers, so that the B has been read
    EXPECT_TRUE(BarOn(t, 13)) << "the B is no Down: the bar went from Exit (Save) up to Quit";
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
}
