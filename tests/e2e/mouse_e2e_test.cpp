// The mouse in tmux: click reporting is on while the program has the
// terminal and off on every way out; clicks reach the screens as the keys
// they stand for; --no-mouse and ZAZIZE_MOUSE=off leave the mouse alone.
// tmux tells which mouse modes a pane has asked for (#{mouse_..._flag}).
#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;

// Press and release reporting in the SGR form: "11"; none: "00".
std::string MouseModes(const TmuxSession& t) { return t.Format("#{mouse_standard_flag}#{mouse_sgr_flag}"); }

bool ModesAre(const TmuxSession& t, const std::string& modes)
{
    return t.WaitUntil([&] { return MouseModes(t) == modes; });
}

// A click of the left button on a cell, as xterm reports it in the SGR form.
void Click(const TmuxSession& t, int column, int row)
{
    const std::string at = std::to_string(column) + ";" + std::to_string(row);
    t.Raw("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

}  // namespace

TEST(Mouse, ClicksInTheMainMenuAndReportingOffAfterQuit)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_TRUE(ModesAre(t, "11")) << MouseModes(t);

    Click(t, 10, 9);  // " Dirfiles ": the bar moves, nothing opens
    ASSERT_TRUE(BarOn(t, 9, "Dirfiles"));
    t.Raw("\x1b[<2;10;9M\x1b[<2;10;9m\x1b[<0;40;3M\x1b[<0;40;3m");  // right button; the shading
    Click(t, 10, 9);  // the click before it (on the shading) selected nothing: this one selects
    t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 10, "Filetypes")) << "one click on the entry the bar is on opened it";
    Click(t, 10, 9);
    ASSERT_TRUE(BarOn(t, 9, "Dirfiles"));
    t.Raw("\x1b[<2;10;9M\x1b[<2;10;9m");  // the right button is the terminal's: no click of ours
    Click(t, 10, 9);
    ASSERT_TRUE(t.WaitFor("DirFiles")) << "a second click on the entry the click before selected opens it";
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "DirFiles"));

    Click(t, 10, 13);  // " Quit (Don't save) ": a single click never quits
    ASSERT_TRUE(BarOn(t, 13, "Quit"));
    t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 14, "Exit")) << "the menu still reads keys";
    Click(t, 10, 13);
    ASSERT_TRUE(BarOn(t, 13, "Quit"));
    Click(t, 10, 13);
    ASSERT_TRUE(t.WaitFor("Bug reports and suggestions goes to"));
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_EQ(MouseModes(t), "00") << "the terminal is left reporting clicks";
}

// One click never opens, saves or quits, wherever the bar stands: after a
// key, a click only selects the entry, and a second click on it opens it.
TEST(Mouse, OneClickNeverSavesQuitsOrOpens)
{
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // bring the bar to the entry, or not
        int row;
        const char* label;
        int down_row;                   // where Down takes the bar from there
        bool saves;
        const char* opens;              // shown once the entry is open; nullptr when it ends the program
    };
    const Case cases[] = {
        {"Esc, then Exit (Save)", {"Escape"}, 14, "Exit", 6, true, nullptr},
        {"End and Up, then Quit (Don't save)", {"End", "Up"}, 13, "Quit", 14, false, nullptr},
        {"the first click at start-up", {}, 6, "Global options", 7, false, "Global Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        TmuxSession t(dir.Path(), Binary);
        ASSERT_TRUE(t.WaitFor("Main Menu"));
        ASSERT_TRUE(ModesAre(t, "11"));
        for (const std::string& k : c.keys) t.Keys(k);
        ASSERT_TRUE(BarOn(t, c.row, c.label));
        Click(t, 10, c.row);
        t.Keys("Down");
        ASSERT_TRUE(BarOn(t, c.down_row)) << "one click on the entry the bar is on acted";
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "kor.cfg"));
        Click(t, 10, c.row);
        ASSERT_TRUE(BarOn(t, c.row, c.label)) << "the click selects";
        Click(t, 10, c.row);
        if (c.opens != nullptr) {
            ASSERT_TRUE(t.WaitFor(c.opens)) << "the second click";
        } else {
            ASSERT_TRUE(t.WaitFor("Bug reports and suggestions goes to")) << "the second click";
            EXPECT_EQ(t.WaitExit(), 0);
        }
        EXPECT_EQ(std::filesystem::exists(dir.Path() / "kor.cfg"), c.saves);
    }
}

// A list row: one click on the current row opens nothing (a click on the
// next row then only moves the highlight), a second click on a row opens it.
TEST(Mouse, OneClickOnAListRowOpensNothing)
{
    ScratchDir dir;
    WriteFile(dir.Path() / "kor.cfg", "dirfile=c:\\bbbs\\filedirg.1\r\ndirfile=c:\\bbbs\\filedirc.1\r\n");
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    for (int i = 0; i < 3; ++i) t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 9, "Dirfiles"));
    Key(t, "Enter", "DirFiles");
    // The current row is white on cyan: the terminal's cyan, or the PC's.
    const auto current = [&t](int row) {
        return t.WaitUntil([&] {
            const std::string line = t.Line(row, true);
            for (const char* cyan : {"\x1b[46m", "\x1b[48;5;37m", "\x1b[48;2;0;170;170m"})
                if (line.find(std::string(cyan) + "c:\\bbbs") != std::string::npos) return true;
            return false;
        });
    };
    ASSERT_TRUE(current(5));
    Click(t, 30, 5);
    Click(t, 30, 6);
    ASSERT_TRUE(current(6)) << "one click on the current row opened it";
    Click(t, 30, 6);
    ASSERT_TRUE(t.WaitFor("DirFile├")) << "the second click";
    EXPECT_TRUE(t.WaitFor("c:\\bbbs\\filedirc.1"));
    t.Keys("Enter");
    ASSERT_TRUE(Gone(t, "DirFile├"));
    t.Keys("Escape");
    ASSERT_TRUE(Gone(t, "DirFiles"));
    QuitWithoutSaving(t);
}

// A report that arrives slowly, over a link that cuts it up, is never typed:
// the program waits for its end however long the rest takes (here well past
// the escape delay). Both clicks land on the shading and do nothing.
TEST(Mouse, SlowReportIsNeverTyped)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Key(t, "Enter", "Global Options");
    const auto slowly = [&t](const std::string& first, const std::string& rest) {
        t.Raw(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the link's delay, not a wait for the program
        t.Raw(rest);
    };
    slowly("\x1b[<0;40;3", "M");
    slowly("\x1b[<0;40;3", "m");
    slowly("\x1b[M ", "H#");
    slowly("\x1b[M", "#H#");
    Type(t, "x");
    EXPECT_TRUE(t.WaitFor("TempDir   : [x....")) << t.Line(5);
}

// A centred screen in a larger terminal: the click lands on the cell the
// sysop sees it on.
TEST(Mouse, ClickOnACentredScreen)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary, "xterm-256color", 100, 31);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    Click(t, 10 + 10, 8 + 3);  // row 8, " LogLevel toggles ", moved by the origin
    ASSERT_TRUE(t.WaitUntil([&] { return ShowsBar(t.Line(11, true), "LogLevel"); }));
    Click(t, 20, 11);
    ASSERT_TRUE(t.WaitFor("LogLevel Toggles"));
}

struct NoMouseCase {
    const char* name;
    std::string command;
    std::string term;
};

class WithoutTheMouse : public ::testing::TestWithParam<NoMouseCase> {};

// No mouse mode is ever asked for, and a click that still arrives changes
// nothing: the key after it acts on the screen as it was.
TEST_P(WithoutTheMouse, NoMouseModeAndClicksChangeNothing)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), GetParam().command, GetParam().term);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    EXPECT_EQ(MouseModes(t), "00");
    Click(t, 10, 9);
    Click(t, 10, 9);
    t.Keys("Down");
    ASSERT_TRUE(BarOn(t, 7, "Global toggles"));
    EXPECT_FALSE(ShowsBar(t.Line(9, true)));
    EXPECT_EQ(MouseModes(t), "00");
    t.Keys("End");
    t.Keys("Up");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Bug reports and suggestions goes to"));
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_EQ(MouseModes(t), "00");
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, WithoutTheMouse,
    ::testing::Values(NoMouseCase{"no_mouse_option", Binary + " --no-mouse", "xterm-256color"},
                      NoMouseCase{"environment_off", "env ZAZIZE_MOUSE=off " + Binary, "xterm-256color"},
                      NoMouseCase{"linux_console", Binary, "linux"}),
    [](const ::testing::TestParamInfo<NoMouseCase>& param) { return std::string(param.param.name); });

// A stop from outside gives the mouse back with the terminal; fg takes it
// again; a signal that ends the program gives it back for good.
TEST(Mouse, StopContinueAndEndingSignalGiveTheMouseBack)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), "bash --norc --noprofile -i");
    t.Text("PS1='prompt> '; " + Binary);
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_TRUE(ModesAre(t, "11"));
    const int pid = t.Pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTSTP);
    ASSERT_TRUE(t.WaitFor("Stopped"));
    EXPECT_EQ(MouseModes(t), "00") << "stopped, and the shell's terminal reports clicks";
    t.Text("fg");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_TRUE(ModesAre(t, "11")) << "not taken again after fg";
    Click(t, 10, 7);
    ASSERT_TRUE(BarOn(t, 7, "Global toggles")) << "clicks after fg";
    kill(pid, SIGTERM);
    ASSERT_TRUE(t.WaitFor("prompt>"));
    EXPECT_TRUE(ModesAre(t, "00")) << MouseModes(t);
}

// A run-time error (here an external.bbb that cannot be read: the reading
// of a process's memory at its start fails) gives the mouse back too.
TEST(Mouse, RuntimeErrorGivesTheMouseBack)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "bbbs");
    std::filesystem::create_symlink("/proc/self/mem", dir.Path() / "bbbs" / "external.bbb");
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    ASSERT_TRUE(ModesAre(t, "11"));
    OpenMigration(t);
    t.Text("bbbs");
    ASSERT_TRUE(t.WaitFor("bbbs" + std::string(46, '.')));
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), EIO);
    EXPECT_EQ(MouseModes(t), "00");
}
