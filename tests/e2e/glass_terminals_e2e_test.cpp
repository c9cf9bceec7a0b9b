// The program on the glass of terminal programs other than xterm, and in
// xterm through GNU screen: PuTTY's pterm with the program in the C locale,
// mlterm with its own terminal type, and GNU screen with its default
// settings. What they show is measured from the pixels, as in
// glass_e2e_test.cpp; the pictures of a failing run are kept in glass-shots/
// beside the test binary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/glass.h"
#include "tests/e2e/tmux.h"

using namespace glass;

namespace {

const std::string Binary = ZAZIZE_BINARY;

// The shaded background below the main menu, away from any box.
constexpr int ShadeFirstRow = 17, ShadeLastRow = 18, ShadeFirst = 30, ShadeLast = 75;


// Waits for the main menu on the glass: its entries white on blue.
std::optional<Image> WaitForMenu(const XtermWindow& window, std::optional<CellGrid>& grid)
{
    return window.WaitForShot([&](const Image& shot) {
        grid = GridOf(shot);
        return grid && Blue(Majority(shot, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow)));
    });
}

// The share of a region's pixels that stand out from a colour.
double LitShare(const Image& image, Rect region, Rgb background)
{
    long lit = 0;
    long all = 0;
    for (int y = region.y; y < region.y + region.height && y < image.height; ++y)
        for (int x = region.x; x < region.x + region.width && x < image.width; ++x) {
            ++all;
            if (Distance(image.At(x, y), background) >= 12) ++lit;
        }
    return all > 0 ? static_cast<double>(lit) / static_cast<double>(all) : 0;
}

}  // namespace

// PuTTY decodes UTF-8 whatever the server's locale, and then ignores the
// switch to the line-drawing set: with the program in the C locale (a
// server reached over SSH without one) the frames must still be lines, not
// the letters q and x.
TEST(OnTheGlassPutty, FramesAreLinesWithTheProgramInTheCLocale)
{
    ScratchDir dir;
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow pterm(display, dir.Path(), Binary, "xterm", {}, {"LANG=C", "LC_ALL=C"}, "C.UTF-8",
                      {"pterm", "-geometry", "80x25+0+0", "-fn", "client:DejaVu Sans Mono 12"});
    ASSERT_TRUE(pterm.Ok()) << pterm.Log();
    std::optional<CellGrid> grid;
    const std::optional<Image> menu = WaitForMenu(pterm, grid);
    const auto shot_path = ShotsDir() / "pterm_c_locale.png";
    if (!menu) {
        if (auto shot = pterm.Shot()) SavePng(*shot, shot_path);
        FAIL() << "the main menu never showed; picture: " << shot_path << "\n" << pterm.Log();
    }
    // The menu box: ┌──┤ Main Menu ├ from column 3 of row 5, │ down column 3.
    const Rgb blue = Majority(*menu, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow));
    bool lines = true;
    for (const int column : {4, 5, 19, 24})
        lines = lines && LineAcross(*menu, grid->Cells(column, 5, column, 5), blue, true);
    for (const int row : {7, 10, 13}) lines = lines && LineAcross(*menu, grid->Cells(3, row, 3, row), blue, false);
    const bool letter = LineAcross(*menu, grid->Cells(8, 5, 8, 5), blue, true);  // the M of Main Menu
    if (!lines || letter) SavePng(*menu, shot_path);
    EXPECT_TRUE(lines) << "the frame is not drawn as lines; picture: " << shot_path;
    EXPECT_FALSE(letter) << "the M of Main Menu measured as a line; picture: " << shot_path;
}

// mlterm's terminfo entry says eight colours, but mlterm has the 256-colour
// table: the shade (white on light grey) must show, and the title line
// (white on light grey too) must read. With the terminal's eight colours
// both were white on its light grey, #E5E5E5: 1.26:1 at the very best, the
// shade's dots paler still where the font blends them into the cell.
TEST(OnTheGlassMlterm, ShadeShowsAndTitleReads)
{
    ScratchDir dir;
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow mlterm(display, dir.Path(), Binary, "mlterm", {}, {}, "C.UTF-8",
                       {"mlterm", "-g", "80x25+0+0", "--sb=false", "--term=mlterm"});
    ASSERT_TRUE(mlterm.Ok()) << mlterm.Log();
    std::optional<CellGrid> grid;
    const std::optional<Image> menu = WaitForMenu(mlterm, grid);
    const auto shot_path = ShotsDir() / "mlterm.png";
    if (!menu) {
        if (auto shot = mlterm.Shot()) SavePng(*shot, shot_path);
        FAIL() << "the main menu never showed; picture: " << shot_path << "\n" << mlterm.Log();
    }
    const Reading title = Read(*menu, grid->Cells(TitleFirst, TitleRow, TitleLast, TitleRow));
    const Reading shade = Read(*menu, grid->Cells(ShadeFirst, ShadeFirstRow, ShadeLast, ShadeLastRow));
    std::cout << "[ glass    ] mlterm: title line " << title.Describe() << "\n  shade: " << shade.Describe() << "\n";
    constexpr double ShadeShows = 1.3;
    if (title.ContrastRatio() < Readable || shade.ContrastRatio() < ShadeShows) SavePng(*menu, shot_path);
    EXPECT_GE(title.ContrastRatio(), Readable) << "title line " << title.Describe() << "; picture: " << shot_path;
    EXPECT_GE(shade.ContrastRatio(), ShadeShows) << "shade " << shade.Describe() << "; picture: " << shot_path;
}

namespace {

// GNU screen in the xterm, its default settings (no ~/.screenrc), running
// the program and then a prompt that stays: "$ " and a wait. Screen's own
// copy of the window's text is read through its hardcopy command.
class ScreenSession {
public:
    explicit ScreenSession(const std::filesystem::path& dir)
        : dir_(dir), name_("zazize-glass-" + std::to_string(getpid()))
    {
        const std::filesystem::path wrapper = dir / "run-screen.sh";
        WriteFile(wrapper, "#!/bin/sh\nexec screen -S " + name_ + " -q sh -c " +
                               ShellQuote(ShellQuote(Binary) + "; printf '$ '; exec sleep 600") + "\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        wrapper_ = wrapper.string();
    }
    ~ScreenSession() { Command("quit"); }
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    const std::string& Wrapper() const { return wrapper_; }

    // The window's text as screen holds it.
    std::string Text() const
    {
        const std::filesystem::path copy = dir_ / "hardcopy.txt";
        std::error_code ec;
        std::filesystem::remove(copy, ec);
        Command("hardcopy " + ShellQuote(copy.string()));
        // The command returns before screen has written the copy: it is
        // taken once it is there and the same on two reads in a row.
        std::string last;
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!std::filesystem::exists(copy, ec)) continue;
            std::string now = ReadFile(copy);
            if (!now.empty() && now == last) return now;
            last = std::move(now);
        }
        return last;
    }

    // Waits until the window's text holds (or, with present false, no
    // longer holds) the text; false after ten seconds.
    bool WaitText(const std::string& text, bool present = true) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if ((Text().find(text) != std::string::npos) == present) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    void Command(const std::string& command) const
    {
        RunCommand("HOME=" + ShellQuote(dir_.string()) + " screen -S " + name_ + " -X " + command + " 2>&1");
    }

    std::filesystem::path dir_;
    std::string name_;
    std::string wrapper_;
};

}  // namespace

// GNU screen has no alternate screen unless "altscreen on": after Quit the
// closing text must stand on a clean screen, with the cursor showing at the
// prompt after it. And while the program has a form open, Esc must leave it
// at once: screen holds a lone Esc for its maptimeout (300 ms) to see
// whether a sequence follows, and for as long as the next key if a program
// has asked for mouse reports.
TEST(OnTheGlassGnuScreen, EscLeavesAFormAndQuitLeavesACleanScreenWithACursor)
{
    ScratchDir dir;
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    ScreenSession screen(dir.Path());
    // xterm's own type, as xterm sets it.
    XtermWindow xterm(display, dir.Path(), screen.Wrapper(), "xterm");
    ASSERT_TRUE(xterm.Ok()) << xterm.Log();
    std::optional<CellGrid> grid;
    ASSERT_TRUE(WaitForMenu(xterm, grid)) << "the main menu never showed\n" << xterm.Log() << screen.Text();

    // Esc in the Global Options form, and no key after it: the form must go
    // on the Esc alone. With the mouse asked for, screen held the Esc until
    // the next key arrived, so the form stayed for as long as the sysop
    // waited. How long it takes is printed for the benchmarks' record, not
    // judged here.
    xterm.Key("Return");
    ASSERT_TRUE(screen.WaitText("Global Options")) << screen.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // no key of the form's start pending
    const auto typed = std::chrono::steady_clock::now();
    xterm.Key("Escape");
    ASSERT_TRUE(screen.WaitText("Global Options", false)) << "Esc alone never left the form\n" << screen.Text();
    std::cout << "[ glass    ] GNU screen: Esc left the form after "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count() << " s\n";

    // Quit: Esc moves the bar to Exit (Save), Up to Quit.
    xterm.Key("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    xterm.Key("Up");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xterm.Key("Return");
    ASSERT_TRUE(screen.WaitText("\n$")) << screen.Text();  // the prompt; screen's copy drops trailing blanks
    const std::string text = screen.Text();
    EXPECT_EQ(text.rfind("Korvane Configuration Utility for __ WideBeta 2\n", 0), 0u) << testing::PrintToString(text);

    // The prompt stands in row 8, after the seven lines of the closing text;
    // below it the screen is empty: no part of the last frame is left.
    const auto closing = [&](const Image& shot) {
        grid = GridOf(shot);
        return grid && LitShare(shot, grid->Cells(1, 1, 40, 1), Majority(shot, grid->Cells(1, 9, 80, 25))) > 0.02;
    };
    const std::optional<Image> after = xterm.WaitForShot(closing);
    const auto shot_path = ShotsDir() / "gnu_screen_after_quit.png";
    if (!after) {
        if (auto shot = xterm.Shot()) SavePng(*shot, shot_path);
        FAIL() << "the closing text never showed; picture: " << shot_path << "\n" << text;
    }
    const Rgb background = Majority(*after, grid->Cells(1, 9, 80, 25));
    const double below = LitShare(*after, grid->Cells(1, 9, 80, 25), background);
    const double right = LitShare(*after, grid->Cells(77, 1, 80, 8), background);
    const double cursor = LitShare(*after, grid->Cells(3, 8, 3, 8), background);
    const double beside = LitShare(*after, grid->Cells(5, 8, 5, 8), background);
    std::cout << "[ glass    ] GNU screen after Quit: " << below * 100 << "% of rows 9-25 lit, " << right * 100
              << "% right of the text, the cursor's cell " << cursor * 100 << "% lit, the cell beyond it "
              << beside * 100 << "%\n";
    const bool clean = below == 0 && right == 0;
    const bool cursor_shows = cursor > 0.15 && beside == 0;
    if (!clean || !cursor_shows) SavePng(*after, shot_path);
    EXPECT_TRUE(clean) << "the last frame is still on the glass; picture: " << shot_path;
    EXPECT_TRUE(cursor_shows) << "no cursor after the prompt; picture: " << shot_path;
}
