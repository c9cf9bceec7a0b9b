// Loading, editing and saving kor.cfg through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;
const std::filesystem::path SourceDir = ZAZIZE_SOURCE_DIR;

}  // namespace

TEST(WholeProgramConfig, ExitSaveWritesTheSameCanonicalFileBack)
{
    ScratchDir dir;
    const std::string fixture = ReadFile(SourceDir / "examples/demo/kor.cfg");
    ASSERT_FALSE(fixture.empty());
    WriteFile(dir.Path() / "kor.cfg", fixture);
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(14, true), "Exit"); }));
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), fixture);
}

TEST(WholeProgramConfig, QuitLeavesTheFileByteForByteAfterEdits)
{
    ScratchDir dir;
    const std::string fixture = "tempdir = c:\\temp\nMODE50=no\nloglevel=basics,\n";  // not in the written layout
    WriteFile(dir.Path() / "kor.cfg", fixture);
    TmuxSession t(dir.Path(), Binary);
    // The start-up box: a save would write mode50 as TRUE.
    ASSERT_TRUE(t.WaitFor("2: MODE50: 'no' is neither TRUE nor FALSE: read as TRUE"));
    t.Keys("Space");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Down", "Main Menu");
    Key(t, "Enter", "Global Toggles");
    Key(t, "Space", "Global Toggles");
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "Global Toggles"));
    t.Keys("Up");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(6, true), "Global options"); }));
    t.Keys("Up");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(14, true), "Exit"); }));
    t.Keys("Up");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(13, true), "Quit"); }));
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), fixture);
}

TEST(WholeProgramConfig, EditedTempdirAndToggleAreSaved)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");
    t.Text("c:\\work");
    ASSERT_TRUE(t.WaitFor("[c:\\work"));
    LeaveGlobalOptions(t);
    t.Keys("Down");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(7, true), "Global toggles"); }));
    Key(t, "Enter", "Global Toggles");
    t.Keys("Space");
    ASSERT_TRUE(t.WaitUntil([&] { return t.Line(5).find("(WideBeta9 and Up) [■]") != std::string::npos; }));
    t.Keys("F10");
    ASSERT_TRUE(t.WaitUntil([&] { return t.Line(5).find("WideBeta9") == std::string::npos; }));
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(14, true), "Exit"); }));
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    const std::string saved = ReadFile(dir.Path() / "kor.cfg");
    EXPECT_NE(saved.find("\r\ntempdir=c:\\work\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nbbbs333=TRUE\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nmode50=TRUE\r\n"), std::string::npos);
}

// A save that fails does not end the program: the error is told in a box,
// at start-up already, and after a key the main menu is back; the thing in
// kor.cfg's place is left alone, and Quit ends as always.
TEST(WholeProgramConfig, AFailedSaveIsToldAndTheProgramGoesOn)
{
    ScratchDir dir;
    // A directory where kor.cfg should be: it cannot be read, and the save
    // must not replace it.
    std::filesystem::create_directory(dir.Path() / "kor.cfg");
    WriteFile(dir.Path() / "kor.cfg" / "inside", "keep");
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("kor.cfg: Is a directory"));
    ASSERT_TRUE(t.WaitFor("Changes cannot be saved"));
    t.Keys("Space");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_TRUE(Gone(t, "Is a directory"));
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(14, true), "Exit"); }));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("kor.cfg: Is a directory"));
    ASSERT_TRUE(t.WaitFor("Not saved: kor.cfg is as it was, and every edit is still here."));
    ASSERT_TRUE(t.WaitFor("Mend the cause, then pick Exit (Save) again; or Quit (Don't save)."));
    t.Keys("Enter");
    ASSERT_TRUE(Gone(t, "Is a directory"));
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(14, true), "Exit"); }));
    QuitWithoutSaving(t);
    for (const auto& line : t.ScreenWithHistory()) EXPECT_EQ(line.find("Runtime error"), std::string::npos) << line;
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg" / "inside"), "keep");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary file left
}

// A kor.cfg edited by hand: before the main menu, one box says how many
// lines a save drops or changes, shows the first of them as LINE: message
// and points to zazize --check; a key closes it. Once the program has
// saved the file, the next start goes straight to the main menu.
TEST(WholeProgramConfig, AHandEditedKorCfgIsToldInABoxAtTheStart)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "; node 1, edited by hand\r\ntempdir=c:\\temp\r\nfrob=1\r\nnuke_name=Bad\r\n"
                                      "nuke_action=erase\r\nnuke_action=moveto c:\\bad\r\n");
    {
        TmuxSession t(dir.Path(), Binary);
        ASSERT_TRUE(t.WaitFor("zazize --check lists them all."));
        const std::vector<std::string> screen = t.Screen();
        const auto shows = [&screen](const std::string& text) {
            for (const auto& line : screen)
                if (line.find(text) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(shows("A save drops or changes 3 lines of kor.cfg:"));
        EXPECT_TRUE(shows("1: not a setting (no key and \"=\"): a save drops this line"));
        EXPECT_TRUE(shows("3: unknown key 'frob': a save drops this line"));
        EXPECT_TRUE(shows("5: nuke_action: erase gives way to the moveto of line 6: a save drops it"));
        EXPECT_FALSE(shows("Main Menu"));
        t.Keys("Space");
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        ASSERT_TRUE(Gone(t, "zazize --check"));
        EXPECT_TRUE(BarOn(t, 6, "Global options")) << "the key that closed the box did nothing else";
        SaveAndExit(t);
    }
    TmuxSession again(dir.Path(), Binary);
    ASSERT_TRUE(again.WaitFor("Main Menu"));
    for (const auto& line : again.Screen()) EXPECT_EQ(line.find("zazize --check"), std::string::npos) << line;
    QuitWithoutSaving(again);
}
