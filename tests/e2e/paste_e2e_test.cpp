// Pastes through tmux, marked as pastes (paste-buffer -p brackets them only
// when the program has asked for bracketed paste): a paste is text in a
// field, typed only when it fits, and nothing anywhere else. Bracketed paste
// is on while the program runs, with or without the mouse, and off again on
// every way out.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

// Puts text into a tmux buffer and pastes it into the pane, bracketed where
// the program asked for it.
void Paste(const TmuxSession& t, const std::string& text)
{
    t.Tmux("set-buffer -b zz -- " + ShellQuote(text));
    t.Tmux("paste-buffer -p -r -b zz -t main");
}

std::string KorCfg(const ScratchDir& dir) { return ReadFile(dir.Path() / "kor.cfg"); }

}  // namespace

// Tab and a line break in a paste are no keys: TempDir takes the text
// without them, BuedDir is left alone, the form stays open.
TEST(Paste, IntoTempDirIsTextNeverKeys)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "tempdir=c:\\temp\r\nbueddir=c:\\bued\r\n");
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");
    Paste(t, "c:\\new\tXYZ");
    ASSERT_TRUE(t.WaitFor("TempDir   : [c:\\newXYZ....")) << t.Line(5);
    EXPECT_TRUE(t.WaitFor("c:\\bued....")) << "the paste reached the next field";
    t.Keys("C-y");
    ASSERT_TRUE(t.WaitFor("TempDir   : [......"));
    Paste(t, "d:\\kor\n");
    ASSERT_TRUE(t.WaitFor("TempDir   : [d:\\kor....")) << t.Line(5);
    Type(t, "x");
    EXPECT_TRUE(t.WaitFor("TempDir   : [d:\\korx....")) << "the line break was an Enter";
    LeaveGlobalOptions(t);
    SaveAndExit(t);
    const std::string saved = KorCfg(dir);
    EXPECT_NE(saved.find("tempdir=d:\\korx\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("bueddir=c:\\bued\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("XYZ"), std::string::npos);
}

// A 70-character path does not fit a dirfile's 50: nothing is typed and the
// QuickHelp box says so; a path that fits is typed whole.
TEST(Paste, TooLongForADirFileIsNotTyped)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    for (int i = 0; i < 3; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 9, "Dirfiles"));
    Key(t, "Enter", "DirFiles");
    Key(t, "IC", "DirFile├");
    const std::string long_path = "c:\\bbbs\\areas\\" + std::string(52, 'x') + ".001";
    ASSERT_EQ(long_path.size(), 70u);
    Paste(t, long_path);
    ASSERT_TRUE(t.WaitFor("Paste of 70 characters not typed: this field takes 50."));
    const std::string path = "c:\\bbbs\\filedirg.001";
    Paste(t, path + "\r\n");
    ASSERT_TRUE(t.WaitFor(path + std::string(30, '.')));
    t.Keys("Enter");
    ASSERT_TRUE(Gone(t, "DirFile├"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "DirFiles"));
    SaveAndExit(t);
    const std::string saved = KorCfg(dir);
    EXPECT_NE(saved.find("dirfile=" + path + "\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("xxxx"), std::string::npos);
}

// Outside a field a paste does nothing: a word with a line break in the main
// menu opens nothing, and the menu still reads keys.
TEST(Paste, IntoTheMainMenuDoesNothing)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Paste(t, "hello\n");
    Paste(t, "\r");
    t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 7, "Global toggles")) << "the paste opened the entry under the bar";
    QuitWithoutSaving(t);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
}

struct WayOut {
    const char* name;
    const char* option;  // on the program's command line
    bool signal;         // ended by SIGTERM, not by Quit
};

class PasteMode : public ::testing::TestWithParam<WayOut> {};

// Bracketed paste is on while the program runs (a paste into a field keeps
// its Tab out), --no-mouse or not, and off once it has ended: a paste into
// what runs after it arrives as plain bytes.
TEST_P(PasteMode, OnWhileRunningOffAfterwards)
{
    ScratchDir dir;
    const std::string after = (dir.Path() / "after").string();
    TmuxSession t(dir.Path(), "sh -c " + ShellQuote(Binary + " " + GetParam().option + "; stty raw -echo; head -c 1 > " +
                                                    ShellQuote(after)));
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");
    Paste(t, "ab\tcd");
    ASSERT_TRUE(t.WaitFor("TempDir   : [abcd....")) << t.Line(5);
    if (GetParam().signal) {
        const int pid = t.Pid();
        ASSERT_GT(pid, 0);
        kill(pid, SIGTERM);
    } else {
        t.Keys("Escape");
        ASSERT_TRUE(Gone(t, "abcd"));
        t.Keys("Escape");
        ASSERT_TRUE(Gone(t, "Global Options"));
        t.Keys("Escape");
        ASSERT_TRUE(BarOn(t, 14, "Exit"));
        t.Keys("Up");
        ASSERT_TRUE(BarOn(t, 13, "Quit"));
        t.Keys("Enter");
    }
    // The program has ended; what reads the terminal now gets the paste.
    ASSERT_TRUE(t.WaitUntil([&] { return t.Pid() < 0; }));
    ASSERT_TRUE(t.WaitUntil([&] {
        Paste(t, "Z");
        return std::filesystem::exists(after) && std::filesystem::file_size(after) == 1;
    }));
    EXPECT_EQ(ReadFile(after), "Z") << "the terminal is left marking pastes";
}

INSTANTIATE_TEST_SUITE_P(Paste, PasteMode,
                         ::testing::Values(WayOut{"quit", "", false}, WayOut{"no_mouse_quit", "--no-mouse", false},
                                           WayOut{"sigterm", "", true}),
                         [](const ::testing::TestParamInfo<WayOut>& param) { return std::string(param.param.name); });
