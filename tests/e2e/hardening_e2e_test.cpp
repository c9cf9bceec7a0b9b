// Bad input through the keyboard and signals in every screen.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/e2e/tmux.h"

namespace {

const std::string Binary = ZAZIZE_BINARY;
const std::filesystem::path SourceDir = ZAZIZE_SOURCE_DIR;

// Leaves the main menu through " Exit (Save) " and returns the saved file.
std::string SaveAndRead(const TmuxSession& t, const ScratchDir& dir)
{
    t.Keys("Escape");
    EXPECT_TRUE(BarOn(t, 14));
    t.Keys("Enter");
    EXPECT_EQ(t.WaitExit(), 0);
    return ReadFile(dir.Path() / "kor.cfg");
}

std::string Line(const std::string& file, const std::string& key)
{
    const auto at = file.find("\r\n" + key + "=");
    if (at == std::string::npos) return "(none)";
    const auto start = at + 2 + key.size() + 1;
    return file.substr(start, file.find("\r\n", start) - start);
}

}  // namespace

TEST(Hardening, LongPasteControlCodesAndBadUtf8StayInsideTheField)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    // é, then 300 x with control characters, invalid UTF-8 and a character
    // without a code page byte in the middle, all in one paste.
    t.Raw("\xc3\xa9" + std::string(100, 'x') + "\x01\x0b\xff\xfe\xe2\x82\xac" + std::string(200, 'x'));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Line(5).find("xxxxxxxxxxxxxx]") != std::string::npos; }));
    EXPECT_EQ(t.Line(5).find("]"), t.Line(5).rfind("]")) << "nothing was drawn past the field";
    LeaveGlobalOptions(t);
    const std::string saved = SaveAndRead(t, dir);
    EXPECT_EQ(Line(saved, "tempdir"), "\x82" + std::string(254, 'x'));
}

TEST(Hardening, KeysTypedWhileAFormOpensAndAResizeWhileTyping)
{
    ScratchDir dir;
    TmuxSession t(dir.Path(), Binary);
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    // Enter and the text in one burst: the form opens and takes the text.
    t.Raw("\r" + std::string(50, 'z'));
    ASSERT_TRUE(t.WaitFor(std::string(46, 'z')));
    t.Resize(60, 20);
    ASSERT_TRUE(t.WaitFor("needs a terminal"));
    t.Text("lost");  // typed while the screen cannot be seen: dropped
    t.Resize(80, 25);
    ASSERT_TRUE(t.WaitFor("Global Options"));
    t.Text("kept");
    ASSERT_TRUE(t.WaitFor("zkept]"));
    LeaveGlobalOptions(t);
    EXPECT_EQ(Line(SaveAndRead(t, dir), "tempdir"), std::string(50, 'z') + "kept");
}

// Each screen, reached from the main menu by keys sent one at a time with
// the text it shows.
struct ScreenPath {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // key, text to wait for
};

class SignalInEveryScreen : public ::testing::TestWithParam<std::tuple<ScreenPath, int>> {};

TEST_P(SignalInEveryScreen, LeavesKorCfgAndTheTerminalAsTheyWere)
{
    const auto& [path, signo] = GetParam();
    ScratchDir dir;
    const std::string fixture = ReadFile(SourceDir / "examples/demo/kor.cfg");
    std::ofstream(dir.Path() / "kor.cfg", std::ios::binary) << fixture;
    TmuxSession t(dir.Path(), "sh -c '" + Binary + "; echo $? > exited; sleep 10'");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    for (const auto& [key, expect] : path.steps) {
        t.Keys(key);
        ASSERT_TRUE(t.WaitFor(expect)) << path.name << ": " << key << " -> " << expect;
    }
    t.Text("typed");  // an edit in progress is not saved
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int pid = t.Pid();
    ASSERT_GT(pid, 0);
    kill(pid, signo);
    ASSERT_TRUE(t.WaitUntil([&] { return !ReadFile(dir.Path() / "exited").empty(); }));
    EXPECT_EQ(ReadFile(dir.Path() / "exited"), std::to_string(128 + signo) + "\n");
    EXPECT_EQ(t.Format("#{alternate_on}"), "0") << path.name;
    EXPECT_EQ(t.Format("#{cursor_flag}"), "1") << path.name;
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), fixture) << path.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "kor.cfg and exited only";
}

const ScreenPath Screens[] = {
    {"main menu", {}},
    {"global options", {{"Enter", "Global Options"}}},
    {"global toggles", {{"Down", "Main Menu"}, {"Enter", "Global Toggles"}}},
    {"loglevel toggles", {{"Down", "Main Menu"}, {"Down", "Main Menu"}, {"Enter", "LogLevel Toggles"}}},
    {"dirfile box", {{"Down", "Main Menu"}, {"Down", "Main Menu"}, {"Down", "Main Menu"}, {"Enter", "DirFiles"},
                     {"Enter", "File to read bbbs directories"}}},
    {"file type form", {{"End", "Main Menu"}, {"Up", "Main Menu"}, {"Up", "Main Menu"}, {"Up", "Main Menu"},
                        {"Up", "Main Menu"}, {"Enter", "FileTypes"}, {"Enter", "FileType Configuration"}}},
    {"nuke method form", {{"End", "Main Menu"}, {"Up", "Main Menu"}, {"Up", "Main Menu"}, {"Up", "Main Menu"},
                          {"Enter", "NukeMethods"}, {"Enter", "NukeMethod Configuration"}}},
    {"migration path", {{"End", "Main Menu"}, {"Up", "Main Menu"}, {"Up", "Main Menu"}, {"Enter", "BBBS-Path"}}},
};

INSTANTIATE_TEST_SUITE_P(Screens, SignalInEveryScreen,
                         ::testing::Combine(::testing::ValuesIn(Screens), ::testing::Values(SIGTERM, SIGHUP)),
                         [](const auto& param_info) {
                             std::string n = std::get<0>(param_info.param).name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n + (std::get<1>(param_info.param) == SIGTERM ? "_TERM" : "_HUP");
                         });

TEST(Hardening, StoppedAndContinuedInAJobControlShell)
{
    // kill -TSTP from outside, then fg: the terminal is given back while the
    // program is stopped and taken over again, with the open form drawn anew.
    ScratchDir dir;
    TmuxSession t(dir.Path(), "bash --norc --noprofile -i");
    t.Text("PS1='prompt> '; " + Binary);
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Main Menu"));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    const int pid = t.Pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTSTP);
    ASSERT_TRUE(t.WaitFor("Stopped"));
    EXPECT_EQ(t.Format("#{alternate_on}"), "0");
    EXPECT_EQ(t.Format("#{cursor_flag}"), "1");
    t.Text("fg");
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Global Options"));
    EXPECT_EQ(t.Format("#{alternate_on}"), "1");
    t.Text("abc");
    ASSERT_TRUE(t.WaitFor("[abc."));
    LeaveGlobalOptions(t);
    t.Keys("Escape");
    ASSERT_TRUE(BarOn(t, 14));
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Bug reports and suggestions goes to"));
    EXPECT_NE(ReadFile(dir.Path() / "kor.cfg").find("\r\ntempdir=abc\r\n"), std::string::npos);
}
