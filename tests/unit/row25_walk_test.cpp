// Row 25 carries nothing but the shaded background on every screen, and row
// 24 nothing but that and the QuickHelp box's shadow, which is what lets a
// terminal of 24 rows show the program without row 25, and one of 23 (tmux's
// status line in a terminal of 24) without row 24 as well. Checked rather
// than assumed: a walk through every screen of the program looks at both
// rows each time the program shows the screen or waits for a key.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

using namespace KeyCode;

const std::filesystem::path SourceDir = ZAZIZE_SOURCE_DIR;

constexpr std::uint8_t Shade = 0xB0, Background = 0x7F, Shadow = 0x08;
// The QuickHelp box (columns 4 to 76, rows 20 to 23) darkens columns 6 to 78
// of row 24, leaving the shade under it.
constexpr int ShadowFirst = 6, ShadowLast = 78;

// Types the script one key at a time; before each key, and at each screen
// shown without a wait, rows 24 and 25 are checked and the screen's titles
// noted.
class RowWatcher final : public Host {
public:
    explicit RowWatcher(std::vector<int> keys) : keys_(std::move(keys)) {}
    void WaitForKeys() override
    {
        Look();
        if (next_ >= keys_.size()) throw KeyScriptEnded{};
        PushKeyCode(keys_[next_++]);
    }
    void PollKeys() override {}
    void ShowScreen() override { Look(); }
    bool Monochrome() const override { return false; }

    std::set<std::string> seen;  // the titles and messages met on the way
    std::vector<std::string> faults;
    int shadowed = 0;  // looks that found the QuickHelp box's shadow on row 24

private:
    void Fault(int col, int row)
    {
        faults.push_back("after " + std::to_string(next_) + " keys, column " + std::to_string(col) + " of row " +
                         std::to_string(row) + " holds " + ScreenText(row, col, col) + " in attribute " +
                         std::to_string(AttrAt(col, row)));
    }

    void Look()
    {
        for (int col = 1; col <= 80; ++col)
            if (CharAt(col, 25) != Shade || AttrAt(col, 25) != Background) {
                Fault(col, 25);
                break;
            }
        // Row 24: the background throughout, or the background with the
        // QuickHelp box's whole shadow on it; nothing else, not even part
        // of a shadow.
        const bool shadow = AttrAt(ShadowFirst, 24) == Shadow;
        for (int col = 1; col <= 80; ++col) {
            const bool under_shadow = shadow && col >= ShadowFirst && col <= ShadowLast;
            if (CharAt(col, 24) != Shade || AttrAt(col, 24) != (under_shadow ? Shadow : Background)) {
                Fault(col, 24);
                break;
            }
        }
        if (shadow) ++shadowed;
        for (int row = 1; row <= 25; ++row) {
            const std::string text = ScreenText(row);
            for (const char* title : {"Main Menu", "Global Options", "Global Toggles", "LogLevel Toggles", "DirFiles",
                                      "DirFile", "FileTypes", "FileType Configuration", "NukeMethods",
                                      "NukeMethod", "BBBS-Path", "Could not find external.bbb",
                                      "Getting archivers", "Searching for dirfiles", "Setting up variables",
                                      "Migrate Status", "A save drops or changes"})
                if (text.find(title) != std::string::npos) seen.insert(title);
        }
    }

    std::vector<int> keys_;
    std::size_t next_ = 0;
};

KeyScript Path(const std::string& text) { return Chars(text) + KeyScript{Enter}; }

}  // namespace

TEST(Row25, HoldsOnlyTheBackgroundOnEveryScreen)
{
    TempWorkDir dir;
    std::filesystem::copy_file(SourceDir / "tests/data/full.kor.cfg", dir.Path() / "kor.cfg");
    HeadlessScreen screen;
    const std::string bbbs = (SourceDir / "examples/bbbs").string() + "/";
    const KeyScript keys =
        // The start-up box: the file's erase beside a moveto, which a save
        // drops.
        KeyScript{Space} +
        // Global options: every field, then out; both toggle forms likewise.
        KeyScript{Enter} + Times(10, Down) + KeyScript{Esc} +
        KeyScript{Down, Enter} + Times(9, Down) + KeyScript{Esc} +
        KeyScript{Down, Enter} + Times(11, Down) + KeyScript{Esc} +
        // Dirfiles: a new entry in its box, Esc, and out.
        KeyScript{Down, Enter, Ins, Esc, Down, Up, Enter, Esc, Esc} +
        // Filetypes: the form of the first, every field, out; a new one.
        KeyScript{Down, Enter, Enter} + Times(12, Down) + KeyScript{Esc, Ins, Esc, Esc} +
        // Nukemethods: the form of the first, a new one, out.
        KeyScript{Down, Enter, Enter} + Times(6, Down) + KeyScript{Esc, 'a', Esc, Esc} +
        // The migration: a path without external.bbb, then the sample.
        KeyScript{Down, Enter} + Path("/nonexistent/") + KeyScript{Space} +
        KeyScript{Enter} + Path(bbbs) + KeyScript{Space} +
        // Quit: the closing screen.
        KeyScript{Down, Enter};
    RowWatcher watcher(keys);
    InstallHost(&watcher);
    int code = -1;
    try {
        RunZazIze();
    } catch (const ProgramEnd& end) {
        code = end.code;
    } catch (const KeyScriptEnded&) {
    }
    EXPECT_EQ(code, 0) << "the walk ends at the closing screen";
    for (const std::string& fault : watcher.faults) ADD_FAILURE() << fault;
    EXPECT_GT(watcher.shadowed, 50) << "the forms' QuickHelp shadow on row 24 was met";
    for (const char* title : {"Main Menu", "Global Options", "Global Toggles", "LogLevel Toggles", "DirFiles", "DirFile",
                              "FileTypes", "FileType Configuration", "NukeMethods", "BBBS-Path",
                              "Could not find external.bbb", "Getting archivers", "Searching for dirfiles",
                              "Setting up variables", "Migrate Status", "A save drops or changes"})
        EXPECT_EQ(watcher.seen.count(title), 1u) << "the walk never met " << title;
    // The closing screen: the console text on a cleared screen.
    for (int col = 1; col <= 80; ++col) {
        EXPECT_TRUE(CharAt(col, 25) == 0 || CharAt(col, 25) == ' ') << "closing screen, column " << col;
        EXPECT_EQ(AttrAt(col, 25), 0x07) << "closing screen, column " << col;
    }
}
