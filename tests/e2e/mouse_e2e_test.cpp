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
    Click(t, 10, 9);
    ASSERT_TRUE(t.WaitFor("DirFiles")) << "a click on the entry the bar is on opens it";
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
