// The program as a new user sees it in xterm: the title line and the
// QuickHelp text (white on light grey, attribute 0x7F) must be readable from
// the pixels, whatever the terminal type says about colours. The pictures of
// a failing run are kept in glass-shots/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/glass.h"
#include "tests/e2e/tmux.h"

using namespace glass;

namespace {

const std::string Binary = ZAZIZE_BINARY;

// The regions measured, in cells.
constexpr int HelpFirstRow = 21, HelpLastRow = 22, HelpFirst = 6, HelpLast = 75;
// Inside the Global Options form, mostly its cyan background.
constexpr int FormFirstRow = 5, FormLastRow = 14, FormFirst = 15, FormLast = 75;

bool Cyan(Rgb c) { return c.g >= 0x80 && c.b >= 0x80 && c.r + 0x40 < std::min(c.g, c.b); }

struct GlassCase {
    const char* name;
    const char* term;
    std::vector<std::string> xterm_options;
};

void PrintTo(const GlassCase& c, std::ostream* os) { *os << c.name; }

class OnTheGlass : public ::testing::TestWithParam<GlassCase> {};

}  // namespace

TEST_P(OnTheGlass, TitleAndQuickHelpReadableInTheGlobalOptionsForm)
{
    const GlassCase& c = GetParam();
    const std::filesystem::path shot_path = ShotsDir() / (std::string(c.name) + ".png");
    std::error_code ec;
    std::filesystem::remove(shot_path, ec);  // only a failing run leaves one

    // Keeps a picture for a failing run and says where it is.
    const auto keep = [&](const std::optional<Image>& shot) {
        return shot && SavePng(*shot, shot_path) ? "picture: " + shot_path.string() : std::string("no picture");
    };

    ScratchDir dir;
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow xterm(display, dir.Path(), Binary, c.term, c.xterm_options);
    ASSERT_TRUE(xterm.Ok()) << xterm.Log();

    std::optional<CellGrid> grid;
    const auto menu_shown = [&](const Image& shot) {
        grid = GridOf(shot);
        return grid && Blue(Majority(shot, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow)));
    };
    const std::optional<Image> menu = xterm.WaitForShot(menu_shown);
    if (!menu) FAIL() << "the main menu never showed; " << keep(xterm.Shot()) << "\n" << xterm.Log();

    xterm.Key("Return");
    const auto form_shown = [&](const Image& shot) {
        return menu_shown(shot) && Cyan(Majority(shot, grid->Cells(FormFirst, FormFirstRow, FormLast, FormLastRow)));
    };
    const std::optional<Image> form = xterm.WaitForShot(form_shown);
    if (!form) FAIL() << "Enter did not open the Global Options form; " << keep(xterm.Shot()) << "\n" << xterm.Log();

    const Reading title = Read(*form, grid->Cells(TitleFirst, TitleRow, TitleLast, TitleRow));
    const Reading help = Read(*form, grid->Cells(HelpFirst, HelpFirstRow, HelpLast, HelpLastRow));
    const Reading menu_text = Read(*form, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow));
    std::cout << "[ glass    ] " << c.name << " (" << grid->cell_width << "x" << grid->cell_height
              << " pixel cells)\n  title line: " << title.Describe() << "\n  QuickHelp:  " << help.Describe()
              << "\n  main menu:  " << menu_text.Describe() << "\n";

    const bool passes = title.ContrastRatio() >= Readable && help.ContrastRatio() >= Readable &&
                        menu_text.ContrastRatio() >= 3.0;
    const std::string picture = passes ? "" : keep(form);
    // The measuring itself: the main menu's white on blue must stand out.
    EXPECT_GE(menu_text.ContrastRatio(), 3.0) << "main menu text " << menu_text.Describe() << "; " << picture;
    EXPECT_GE(title.ContrastRatio(), Readable) << "title line " << title.Describe() << "; " << picture;
    EXPECT_GE(help.ContrastRatio(), Readable) << "QuickHelp text " << help.Describe() << "; " << picture;
}

INSTANTIATE_TEST_SUITE_P(
    Xterm, OnTheGlass,
    ::testing::Values(GlassCase{"xterm_256color", "xterm-256color", {}},
                      GlassCase{"screen_256color", "screen-256color", {}},
                      // A type whose terminfo entry has 8 colours, in an xterm that
                      // shows bold text in its normal colour as VTE-based terminals do.
                      GlassCase{"screen_bold_not_bright", "screen", {"-xrm", "*boldColors: false"}}),
    [](const ::testing::TestParamInfo<GlassCase>& param) { return std::string(param.param.name); });

// The terminal's own colours on a type of eight colours, in an xterm that
// does not brighten bold text: the title's white must still be the
// terminal's bright white (SGR 97), not its grey turned bold (which that
// xterm draws grey on grey).
TEST(OnTheGlassTerminalColours, BrightTextStaysBrightOnEightColours)
{
    ScratchDir dir;
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow xterm(display, dir.Path(), Binary, "screen", {"-xrm", "*boldColors: false"}, {"ZAZIZE_COLORS=terminal"});
    ASSERT_TRUE(xterm.Ok()) << xterm.Log();
    std::optional<CellGrid> grid;
    const std::optional<Image> menu = xterm.WaitForShot([&](const Image& shot) {
        grid = GridOf(shot);
        return grid && Blue(Majority(shot, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow)));
    });
    ASSERT_TRUE(menu) << "the main menu never showed\n" << xterm.Log();
    const Reading title = Read(*menu, grid->Cells(TitleFirst, TitleRow, TitleLast, TitleRow));
    std::cout << "[ glass    ] screen, terminal colours: title line " << title.Describe() << "\n";
    ASSERT_TRUE(title.text) << title.Describe();
    EXPECT_EQ(Hex(*title.text), "#FFFFFF") << title.Describe();
}

// A direct-colour type (xterm-direct), whose terminfo colours above 7 are
// RGB values: white must stay white with the terminal's own colours (it was
// sent as RGB 0,0,15, nearly black) and with the PC's, and the PC's light
// grey must be the VGA one, as readable as on the PC.
TEST(OnTheGlassDirectColour, WhiteOnLightGreyReadsWithEitherColourChoice)
{
    for (const char* choice : {"terminal", "pc"}) {
        SCOPED_TRACE(choice);
        ScratchDir dir;
        VirtualDisplay display(dir.Path());
        ASSERT_TRUE(display.Ok()) << display.Log();
        XtermWindow xterm(display, dir.Path(), Binary, "xterm-direct", {}, {std::string("ZAZIZE_COLORS=") + choice});
        ASSERT_TRUE(xterm.Ok()) << xterm.Log();
        std::optional<CellGrid> grid;
        const std::optional<Image> menu = xterm.WaitForShot([&](const Image& shot) {
            grid = GridOf(shot);
            return grid && Blue(Majority(shot, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow)));
        });
        ASSERT_TRUE(menu) << "the main menu never showed\n" << xterm.Log();
        const Reading title = Read(*menu, grid->Cells(TitleFirst, TitleRow, TitleLast, TitleRow));
        std::cout << "[ glass    ] xterm-direct, " << choice << " colours: title line " << title.Describe() << "\n";
        ASSERT_TRUE(title.text) << title.Describe();
        EXPECT_EQ(Hex(*title.text), "#FFFFFF") << title.Describe();
        // The terminal's own light grey is its theme's (xterm's is #E5E5E5);
        // the PC's reads as on the PC.
        if (std::string(choice) == "pc") {
            EXPECT_EQ(Hex(title.background), "#AAAAAA") << title.Describe();
            EXPECT_GE(title.ContrastRatio(), Readable) << title.Describe();
        }
    }
}

// In the C locale (a server reached over SSH with no locale, sudo -i, cron)
// on a type whose line drawing goes through G1 (TERM=screen: smacs is SO),
// xterm, which starts G1 as ASCII, shows the main menu's frame as lines,
// not as the letters q and x.
TEST(OnTheGlassCLocale, FramesAreLinesNotLetters)
{
    ScratchDir dir;
    VirtualDisplay display(dir.Path());
    ASSERT_TRUE(display.Ok()) << display.Log();
    XtermWindow xterm(display, dir.Path(), Binary, "screen", {}, {}, "C");
    ASSERT_TRUE(xterm.Ok()) << xterm.Log();
    std::optional<CellGrid> grid;
    const std::optional<Image> menu = xterm.WaitForShot([&](const Image& shot) {
        grid = GridOf(shot);
        return grid && Blue(Majority(shot, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow)));
    });
    const auto shot_path = ShotsDir() / "c_locale_screen.png";
    ASSERT_TRUE(menu) << "the main menu never showed\n" << xterm.Log();
    // The menu box: ┌──┤ Main Menu ├ from column 3 of row 5, │ down column 3.
    const Rgb blue = Majority(*menu, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow));
    bool lines = true;
    for (const int column : {4, 5, 19, 24})
        lines = lines && LineAcross(*menu, grid->Cells(column, 5, column, 5), blue, true);
    for (const int row : {7, 10, 13}) lines = lines && LineAcross(*menu, grid->Cells(3, row, 3, row), blue, false);
    // The measure itself: a letter is no line.
    const bool letter = LineAcross(*menu, grid->Cells(8, 5, 8, 5), blue, true);
    if (!lines || letter) SavePng(*menu, shot_path);
    EXPECT_TRUE(lines) << "the frame is not drawn as lines; picture: " << shot_path;
    EXPECT_FALSE(letter) << "the M of Main Menu measured as a line; picture: " << shot_path;
}

// What xterm draws when the program has it repeat runs of a cell (terminfo
// rep: the shaded background, frames, blanks) must be what it draws when the
// same screens come cell by cell: the main menu, the Global Options form, and
// the main menu again after leaving it, compared to the pixel.
TEST(OnTheGlassRepeat, RepeatedCellsLookTheSameAsCellsSentWhole)
{
    ScratchDir dir;
    // xterm-256color without rep, under its own name, so nothing else differs.
    const std::filesystem::path terminfo = dir.Path() / "terminfo";
    RunCommand("infocmp -1 -x xterm-256color | grep -v '^[[:space:]]*rep=' | tic -x -o " + ShellQuote(terminfo.string()) +
               " - 2>&1");
    ASSERT_FALSE(std::filesystem::is_empty(terminfo)) << "tic wrote no entry";

    struct Run {
        std::vector<Image> shots;
        std::string output;  // the bytes the program wrote
    };
    const auto run = [&](bool repeat) {
        Run r;
        // The program's output is kept too, through script(1) between it and
        // xterm, to tell that the repeat was used, or not.
        // script(1) outlives a closed xterm, and with it the program and its
        // hold on the directory: each run has a directory of its own, and
        // its script is ended by hand.
        const std::filesystem::path here = dir.Path() / (repeat ? "rep" : "plain");
        std::filesystem::create_directory(here);
        const std::filesystem::path log = here / "output.log";
        const std::filesystem::path wrapper = here / "run.sh";
        WriteFile(wrapper, "#!/bin/sh\necho $$ > script.pid\nexec script -q -f -e -c " + ShellQuote(Binary) + " " +
                               ShellQuote(log.string()) + "\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        struct EndScript {
            std::filesystem::path pid_file;
            ~EndScript()
            {
                const std::string pid = ReadFile(pid_file);
                if (!pid.empty() && pid.find_first_not_of("0123456789\n") == std::string::npos)
                    RunCommand("pkill -KILL -P " + pid + "; kill -KILL " + pid + " 2>/dev/null");
            }
        } end_script{here / "script.pid"};
        VirtualDisplay display(here);
        if (!display.Ok()) return r;
        std::vector<std::string> env;
        if (!repeat) env.push_back("TERMINFO=" + terminfo.string());
        XtermWindow xterm(display, here, wrapper.string(), "xterm-256color", {}, env);
        if (!xterm.Ok()) return r;
        std::optional<CellGrid> grid;
        const auto menu = [&](const Image& shot) {
            grid = GridOf(shot);
            return grid && Blue(Majority(shot, grid->Cells(MenuFirst, MenuFirstRow, MenuLast, MenuLastRow)));
        };
        const auto form = [&](const Image& shot) {
            return menu(shot) && Cyan(Majority(shot, grid->Cells(FormFirst, FormFirstRow, FormLast, FormLastRow)));
        };
        const auto no_form = [&](const Image& shot) { return menu(shot) && !form(shot); };
        // Each screen is taken once it is all there, as xterm paints it whole.
        const auto take = [&](const auto& condition) {
            if (!xterm.WaitForShot(condition)) return;
            xterm.Repaint();
            if (auto shot = xterm.WaitForShot(condition)) r.shots.push_back(*shot);
        };
        take(menu);
        xterm.Key("Return");
        take(form);
        xterm.Key("Down");
        xterm.Key("Escape");
        take(no_form);
        r.output = ReadFile(log);
        return r;
    };
    const Run with = run(true);
    const Run without = run(false);
    ASSERT_EQ(with.shots.size(), 3u) << "the screens with rep did not all show";
    ASSERT_EQ(without.shots.size(), 3u) << "the screens without rep did not all show";

    const auto repeats = [](const std::string& bytes) {
        int n = 0;
        for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
            std::size_t k = at + 2;
            while (k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9') ++k;
            if (k > at + 2 && k < bytes.size() && bytes[k] == 'b') ++n;
        }
        return n;
    };
    EXPECT_GT(repeats(with.output), 20) << "the program did not repeat the shaded background";
    EXPECT_EQ(repeats(without.output), 0);

    const char* names[] = {"main menu", "Global Options form", "main menu after the form"};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool same = with.shots[i] == without.shots[i];
        std::string pictures;
        if (!same) {
            const auto base = ShotsDir() / ("repeat-" + std::to_string(i + 1));
            SavePng(with.shots[i], base.string() + "-rep.png");
            SavePng(without.shots[i], base.string() + "-plain.png");
            pictures = "pictures: " + base.string() + "-{rep,plain}.png";
        }
        EXPECT_TRUE(same) << names[i] << " differs; " << pictures;
    }
}

// The measuring, on pictures made here.

namespace {

Image Filled(int width, int height, Rgb colour)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width * height) * 3);
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = colour.r;
        image.rgb[i + 1] = colour.g;
        image.rgb[i + 2] = colour.b;
    }
    return image;
}

void Paint(Image& image, int x, int y, int count, Rgb colour)
{
    for (int i = 0; i < count; ++i) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(x + i)) * 3;
        image.rgb[at] = colour.r;
        image.rgb[at + 1] = colour.g;
        image.rgb[at + 2] = colour.b;
    }
}

}  // namespace

TEST(GlassMeasure, ContrastOfKnownColourPairs)
{
    const struct {
        Rgb a, b;
        double ratio;
    } pairs[] = {
        {{0xFF, 0xFF, 0xFF}, {0xAA, 0xAA, 0xAA}, 2.32},  // the PC's white on light grey
        {{0xFF, 0xFF, 0xFF}, {0xE5, 0xE5, 0xE5}, 1.26},  // xterm's
        {{0xFF, 0xFF, 0xFF}, {0xD3, 0xD7, 0xCF}, 1.46},  // gnome-terminal's
        {{0xFF, 0xFF, 0xFF}, {0xBB, 0xBB, 0xBB}, 1.92},  // PuTTY's
        {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, 21.0},
        {{0x77, 0x77, 0x77}, {0x77, 0x77, 0x77}, 1.0},
    };
    for (const auto& p : pairs) {
        EXPECT_NEAR(Contrast(p.a, p.b), p.ratio, 0.005) << Hex(p.a) << " on " << Hex(p.b);
        EXPECT_DOUBLE_EQ(Contrast(p.a, p.b), Contrast(p.b, p.a));
    }
}

TEST(GlassMeasure, TextIsTheCommonestColourThatStandsOutFromTheBackground)
{
    const Rgb grey{0xAA, 0xAA, 0xAA}, white{0xFF, 0xFF, 0xFF}, fringe{0xD0, 0xD0, 0xD0}, faint{0xAF, 0xAF, 0xAF};
    Image image = Filled(100, 20, grey);
    for (int y = 0; y < 20; ++y) Paint(image, 0, y, 5, white);    // 100 pixels of text
    for (int y = 0; y < 20; ++y) Paint(image, 10, y, 8, fringe);  // more of a pale fringe
    for (int y = 0; y < 20; ++y) Paint(image, 20, y, 30, faint);  // and of a near-background shade
    Paint(image, 60, 0, 9, Rgb{0x00, 0x00, 0xFF});                // stray pixels, far from both

    const Reading r = Read(image, {0, 0, 100, 20});
    EXPECT_EQ(r.background, grey);
    ASSERT_TRUE(r.text.has_value());
    EXPECT_EQ(*r.text, white) << r.Describe();
    EXPECT_NEAR(r.ContrastRatio(), 2.32, 0.005);
    EXPECT_NEAR(r.text_share, 0.05, 1e-9);

    // Only the region counts: to the right of the text there is none.
    const Reading right = Read(image, {70, 0, 30, 20});
    EXPECT_FALSE(right.text.has_value()) << right.Describe();
    EXPECT_EQ(right.ContrastRatio(), 1.0);
}

TEST(GlassMeasure, TextTheSameColourAsTheBackgroundIsUnreadable)
{
    Image image = Filled(50, 20, Rgb{0xE5, 0xE5, 0xE5});
    Paint(image, 0, 0, 3, Rgb{0xFF, 0xFF, 0xFF});  // three stray pixels: under half a percent
    const Reading r = Read(image, {0, 0, 50, 20});
    EXPECT_FALSE(r.text.has_value()) << r.Describe();
    EXPECT_EQ(r.ContrastRatio(), 1.0);
}

TEST(GlassMeasure, CellGridFromTheWindowSize)
{
    // 80x25 cells of 10x20 pixels inside a border of 2.
    const std::optional<CellGrid> g = GridOf(Filled(804, 504, Rgb{}));
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->border, 2);
    EXPECT_EQ(g->cell_width, 10);
    EXPECT_EQ(g->cell_height, 20);
    const Rect title = g->Cells(10, 1, 70, 1);
    EXPECT_EQ(title.x, 92);
    EXPECT_EQ(title.y, 2);
    EXPECT_EQ(title.width, 610);
    EXPECT_EQ(title.height, 20);
    EXPECT_FALSE(GridOf(Filled(805, 504, Rgb{})).has_value());  // no equal border
}

TEST(GlassMeasure, BinaryPpm)
{
    const std::string pixels = "\x01\x02\x03\xFF\xFE\xFD";
    const std::optional<Image> image = ParsePpm("P6\n# made here\n2 1\n255\n" + pixels);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->At(1, 0), (Rgb{0xFF, 0xFE, 0xFD}));
    const std::string bad_ones[] = {"P3\n2 1\n255\n1 2 3 4 5 6\n", "P6\n2 1\n255\n\x01\x02",
                                    "P6\n2 1\n65535\n" + pixels, "P6\n2 1 255\n"};
    for (const std::string& bad : bad_ones)
        EXPECT_FALSE(ParsePpm(bad).has_value()) << bad;
}
