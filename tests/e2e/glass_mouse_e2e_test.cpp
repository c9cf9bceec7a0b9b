// The mouse in a real xterm: xdotool moves the pointer and presses buttons,
// and what the program does is read from the window's pictures. The
// pictures of a failing run are kept in glass-shots/ beside the test binary.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/glass.h"
#include "tests/e2e/tmux.h"

using namespace glass;

namespace {

const std::string Binary = ZAZIZE_BINARY;

bool Green(Rgb c) { return c.g >= 0x80 && c.r + 0x40 < c.g && c.b + 0x40 < c.g; }
bool Cyan(Rgb c) { return c.g >= 0x80 && c.b >= 0x80 && c.r + 0x40 < std::min(c.g, c.b); }

// The pixels of a region, to tell whether it shows the same as before.
std::vector<std::uint8_t> Pixels(const Image& image, Rect r)
{
    std::vector<std::uint8_t> out;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb c = image.At(x, y);
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    return out;
}

std::filesystem::path ShotPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "glass-shots" / "mouse.png";
}

}  // namespace

// The main menu's "Dirfiles" clicked once moves the bar and opens nothing,
// clicked again opens the list; in a list of 15 dirfiles the wheel scrolls
// the window; in Global options a click on the fourth field shows its help
// and typing goes into that field; a click on a toggle line and again flips
// its mark; after Exit a click in the xterm sends nothing to the shell.
TEST(OnTheGlassMouse, ClicksAndTheWheelInXterm)
{
    std::error_code ec;
    std::filesystem::remove(ShotPath(), ec);
    ScratchDir dir;
    std::string cfg;
    for (int i = 1; i <= 15; ++i) cfg += "dirfile=c:\\bbbs\\filedirg." + std::to_string(100 + i) + "\r\n";
    WriteFile(dir.Path() / "kor.cfg", cfg);
    // What the terminal sends after the program has ended goes to a file.
    const std::filesystem::path wrapper = dir.Path() / "run.sh";
    WriteFile(wrapper, "#!/bin/sh\n" + ShellQuote(Binary) + "\nexec cat > after.txt\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);

    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow xterm(display, dir.Path(), wrapper.string(), "xterm-256color");
    ASSERT_TRUE(xterm.Ok()) << xterm.Log();
    const auto keep = [&] {
        const std::optional<Image> shot = xterm.Shot();
        return shot && SavePng(*shot, ShotPath()) ? "picture: " + ShotPath().string() : std::string("no picture");
    };

    std::optional<CellGrid> grid;
    const auto menu = [&](const Image& shot) {
        grid = GridOf(shot);
        return grid && Blue(Majority(shot, grid->Cells(4, 11, 12, 11)));  // Filetypes, never under the bar here
    };
    const auto bar_on = [&](const Image& shot, int row) {
        return menu(shot) && Green(Majority(shot, grid->Cells(5, row, 15, row))) &&
               !Green(Majority(shot, grid->Cells(5, row == 6 ? 7 : 6, 15, row == 6 ? 7 : 6)));
    };
    const auto list_open = [&](const Image& shot) {
        return menu(shot) && Green(Majority(shot, grid->Cells(40, 6, 66, 14)));
    };
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6); })) << keep() << "\n" << xterm.Log();

    // Dirfiles, once: the bar moves, nothing opens.
    xterm.Click(*grid, 10, 9);
    const std::optional<Image> moved = xterm.WaitForShot([&](const Image& s) { return bar_on(s, 9); });
    ASSERT_TRUE(moved) << "the bar did not move to Dirfiles; " << keep();
    EXPECT_FALSE(list_open(*moved)) << "a single click opened the list";

    // Again: the list opens, the first entry current on the top row.
    xterm.Click(*grid, 10, 9);
    const std::optional<Image> list = xterm.WaitForShot(list_open);
    ASSERT_TRUE(list) << "the second click did not open the list; " << keep();
    const Rect top_row = grid->Cells(18, 5, 40, 5);
    ASSERT_TRUE(Cyan(Majority(*list, top_row))) << keep();
    const std::vector<std::uint8_t> first_entry = Pixels(*list, top_row);

    // The wheel: twelve steps down and nine up leave entry 4 current on the
    // top row only if the window scrolled by three.
    xterm.Click(*grid, 40, 10, 5, 12);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return Cyan(Majority(s, grid->Cells(18, 14, 40, 14))); }))
        << "the wheel did not move the current entry to the bottom row; " << keep();
    xterm.Click(*grid, 40, 10, 4, 9);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) {
        return Cyan(Majority(s, top_row)) && Pixels(s, top_row) != first_entry;
    })) << "the window did not scroll; "
        << keep();
    xterm.Key("Escape");
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 9) && !list_open(s); })) << keep();

    // Global options: a click on the fourth field shows its help; typing
    // goes there.
    const auto form = [&](const Image& s) { return menu(s) && Cyan(Majority(s, grid->Cells(15, 5, 75, 14))); };
    xterm.Click(*grid, 10, 6);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6); })) << keep();
    xterm.Click(*grid, 10, 6);
    const std::optional<Image> opened = xterm.WaitForShot(form);
    ASSERT_TRUE(opened) << keep();
    const Rect help = grid->Cells(6, 21, 75, 22);
    const std::vector<std::uint8_t> first_help = Pixels(*opened, help);
    xterm.Click(*grid, 40, 8);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return form(s) && Pixels(s, help) != first_help; }))
        << "the help did not change; " << keep();
    for (const char* k : {"x", "y", "z", "Down", "Escape"}) xterm.Key(k);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6) && !form(s); })) << keep();

    // Global toggles: a click on line 3 moves there, a second flips it.
    xterm.Click(*grid, 10, 7);
    xterm.Click(*grid, 10, 7);
    const Rect mark = grid->Cells(46, 7, 46, 7);
    const auto toggles = [&](const Image& s) { return menu(s) && Cyan(Majority(s, grid->Cells(15, 8, 44, 13))); };
    const std::optional<Image> unmarked = xterm.WaitForShot(toggles);
    ASSERT_TRUE(unmarked) << keep();
    EXPECT_FALSE(Read(*unmarked, mark).text) << "line 3 is marked already";
    xterm.Click(*grid, 20, 7);
    xterm.Click(*grid, 20, 7);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return toggles(s) && Read(s, mark).text.has_value(); }))
        << "the mark did not show; " << keep();
    xterm.Key("Escape");
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 7) && !toggles(s); })) << keep();

    // Exit (Save), clicked twice; then a click and the wheel in the xterm
    // reach the shell's next program as nothing at all.
    xterm.Click(*grid, 10, 14);
    xterm.Click(*grid, 10, 14);
    bool saved = false;
    for (int i = 0; i < 200 && !saved; ++i) {
        saved = ReadFile(dir.Path() / "kor.cfg").find("userfile=xyz\r\n") != std::string::npos;
        if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(saved) << "kor.cfg:\n" << ReadFile(dir.Path() / "kor.cfg") << keep();
    EXPECT_NE(ReadFile(dir.Path() / "kor.cfg").find("strip_hi_diz=TRUE\r\n"), std::string::npos);
    xterm.Click(*grid, 40, 10);
    xterm.Click(*grid, 40, 10, 5);
    xterm.Key("q");
    xterm.Key("Return");
    std::string after;
    for (int i = 0; i < 200 && after.empty(); ++i) {
        after = ReadFile(dir.Path() / "after.txt");
        if (after.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(after, "q\n") << "the terminal still reported the mouse after the program ended";
}

// Esc puts the bar on Exit (Save): one click on it saves nothing and the
// program goes on; after a key a click only selects, and a second click on
// it saves. A paste through xterm's selection (Shift with the middle button)
// arrives bracketed: in TempDir its Tab and line break are no keys, and in
// the main menu it opens nothing.
TEST(OnTheGlassMouse, OneClickNeverSavesAndPastesAreText)
{
    std::error_code ec;
    std::filesystem::remove(ShotPath(), ec);
    ScratchDir dir;
    const std::string original = "tempdir=c:\\temp\r\nbueddir=c:\\bued\r\n";
    WriteFile(dir.Path() / "kor.cfg", original);
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow xterm(display, dir.Path(), Binary, "xterm-256color");
    ASSERT_TRUE(xterm.Ok()) << xterm.Log();
    const auto keep = [&] {
        const std::optional<Image> shot = xterm.Shot();
        return shot && SavePng(*shot, ShotPath()) ? "picture: " + ShotPath().string() : std::string("no picture");
    };
    std::optional<CellGrid> grid;
    const auto menu = [&](const Image& shot) {
        grid = GridOf(shot);
        return grid && Blue(Majority(shot, grid->Cells(4, 11, 12, 11)));
    };
    const auto bar_on = [&](const Image& shot, int row) {
        return menu(shot) && Green(Majority(shot, grid->Cells(5, row, 15, row))) &&
               !Green(Majority(shot, grid->Cells(5, row == 6 ? 7 : 6, 15, row == 6 ? 7 : 6)));
    };
    const auto form = [&](const Image& s) { return menu(s) && Cyan(Majority(s, grid->Cells(15, 5, 75, 14))); };
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6); })) << keep() << "\n" << xterm.Log();

    // A word and a line break pasted into the main menu open nothing.
    xterm.SetPrimary("hello\n");
    xterm.ShiftMiddleClick(*grid, 40, 20);
    xterm.Key("Down");
    const std::optional<Image> after_word = xterm.WaitForShot([&](const Image& s) { return bar_on(s, 7); });
    ASSERT_TRUE(after_word) << "the menu did not take Down after the paste; " << keep();
    EXPECT_FALSE(form(*after_word));
    xterm.Key("Up");
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6); })) << keep();

    // Into TempDir, selected at first: the paste replaces it.
    xterm.Key("Return");
    const std::optional<Image> opened = xterm.WaitForShot(form);
    ASSERT_TRUE(opened) << keep();
    const Rect field = grid->Cells(28, 5, 60, 5);
    const std::vector<std::uint8_t> before = Pixels(*opened, field);
    xterm.SetPrimary("c:\\new\tXYZ\n");
    xterm.ShiftMiddleClick(*grid, 40, 20);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return form(s) && Pixels(s, field) != before; }))
        << "the paste changed nothing; " << keep();
    for (const char* k : {"Down", "Escape"}) xterm.Key(k);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6) && !form(s); })) << keep();

    // Esc, one click on Exit (Save): nothing saved, the menu still there.
    xterm.Key("Escape");
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 14); })) << keep();
    xterm.Click(*grid, 10, 14);
    xterm.Key("Down");
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 6); }))
        << "the program no longer reads keys after one click on Exit (Save); " << keep();
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), original) << "one click saved";

    // After a key, one click selects Exit (Save) and a second one saves.
    xterm.Click(*grid, 10, 14);
    ASSERT_TRUE(xterm.WaitForShot([&](const Image& s) { return bar_on(s, 14); })) << keep();
    EXPECT_EQ(ReadFile(dir.Path() / "kor.cfg"), original);
    xterm.Click(*grid, 10, 14);
    std::string saved;
    for (int i = 0; i < 200 && saved.find("bueddir") == std::string::npos; ++i) {
        saved = ReadFile(dir.Path() / "kor.cfg");
        if (saved == original) saved.clear();
        if (saved.find("bueddir") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(saved.find("tempdir=c:\\newXYZ\r\n"), std::string::npos) << saved << keep();
    EXPECT_NE(saved.find("bueddir=c:\\bued\r\n"), std::string::npos) << saved;
}
