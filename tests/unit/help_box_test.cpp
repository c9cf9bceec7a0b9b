/*
 * Tests the two help boxes drawn over a HeadlessScreen, checked cell by cell through the
 * ScreenText, CharAt, AttrAt and AttrsAre helpers. QuickHelp(n) looks up HelpText(n), splits it
 * with SplitHelpText into two lines and writes them into a framed, shadowed box on rows 20 to 23.
 * InfoBox saves the whole screen before drawing a three-row box on rows 14 to 16, so every InfoBox
 * call is paired with RestoreScreen, which puts the saved cells back and clears ScreenSaved. Each
 * test builds its own HeadlessScreen, so no screen state is carried from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/help_box.h"
#include "screen/primitives.h"
#include "test_support.h"

namespace {
// Attribute bytes the tests expect in help-box cells, info-box cells and shadow cells; cells are
// compared only against these values.
constexpr std::uint8_t HelpAttr = 0x7F;
constexpr std::uint8_t InfoAttr = 0x2F;
constexpr std::uint8_t Shadow = 0x08;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Line 1 and line 2 of the help box, columns 6 to 75.
std::string HelpLine(int line) { return ScreenText(20 + line, 6, 75); }

// Pads with blanks up to width and leaves longer text unchanged, so a 38-character line becomes 38
// characters plus 32 blanks and matches the 70 text columns of HelpLine.
std::string Padded(std::string_view text, std::size_t width = 70)
{
    std::string s(text);
    if (s.size() < width) s += Blanks(width - s.size());
    return s;
}
}  // namespace

// The top border spans columns 4 to 76, which is 73 cells: "┌══┤QuickHelp├" takes 14 cells, the
// loop adds 58 and the corner adds 1.
TEST(QuickHelp, DrawsTheBoxTitleAndShadow)
{
    HeadlessScreen screen;
    // The number only picks the text; the frame, title and shadow come out the same for any
    // number.
    QuickHelp(19);
    std::string top = "┌══┤QuickHelp├";
    for (int i = 0; i < 58; ++i) top += "═";
    EXPECT_EQ(ScreenText(20, 4, 76), top + "┐");
    EXPECT_EQ(ScreenText(20, 8, 16), "QuickHelp");
    for (int row = 20; row <= 23; ++row) EXPECT_TRUE(AttrsAre(row, 4, 76, HelpAttr)) << "row " << row;
    EXPECT_EQ(CharAt(4, 21), 0xBA);
    EXPECT_EQ(CharAt(76, 22), 0xBA);
    EXPECT_EQ(ScreenText(21, 5, 5), " ");
    EXPECT_EQ(CharAt(4, 23), 0xC0);
    EXPECT_EQ(CharAt(76, 23), 0xD9);

    // Two columns right and one row below, shifted by two columns and one row.
    for (int row = 21; row <= 24; ++row) EXPECT_TRUE(AttrsAre(row, 77, 78, Shadow)) << "row " << row;
    EXPECT_TRUE(AttrsAre(24, 6, 78, Shadow));
    EXPECT_EQ(AttrAt(5, 24), 0);
    EXPECT_EQ(AttrAt(77, 20), 0);
    EXPECT_EQ(AttrAt(79, 21), 0);
}

// The first line may use 71 cells, one more than the second, so its last character lands in the
// right frame column.
TEST(QuickHelp, SeventyOneCharacterTextReachesTheRightFrame)
{
    HeadlessScreen screen;
    QuickHelp(23);
    EXPECT_EQ(ScreenText(21, 6, 76), "[Optional] The file containing your favourite Korvane color definitions");
    EXPECT_EQ(ScreenText(22, 5, 76), Blanks(71) + "║");
    EXPECT_TRUE(AttrsAre(21, 6, 76, HelpAttr));
}

// The second call must blank out whatever the longer first text left behind, including the whole
// second line.
TEST(QuickHelp, SecondCallLeavesOnlyItsOwnText)
{
    HeadlessScreen screen;
    QuickHelp(64);  // two long lines
    QuickHelp(99);  // one short line
    EXPECT_EQ(HelpLine(1), Padded("Log what happens to files during nuke."));
    EXPECT_EQ(HelpLine(2), Blanks(70));
}

TEST(QuickHelp, EmptySlotShowsBothLinesBlank)
{
    HeadlessScreen screen;
    // Drawing number 17 first puts text on the screen, so the blank lines prove that a number
    // without text clears the box rather than leaving it untouched.
    for (int number : {26, 30, 112}) {
        QuickHelp(17);
        QuickHelp(number);
        EXPECT_EQ(HelpLine(1), Blanks(70)) << number;
        EXPECT_EQ(HelpLine(2), Blanks(70)) << number;
    }
}

TEST(QuickHelp, ShowsTheTextsAsSplitOnScreen)
{
    struct Case {
        int number;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {48, "The filetypes KOR should regocnize.", "<ins> Inserts new, <delete> delete filetype, <enter> edit."},
        {52, "[Recommended] The unike bytes which should be used to recognize this",
         "filetype. Combination of hex and \"string\" allowed."},
        {56, "[Recommended] Command for editing files of this filetype.", "Metastrings: %p is Filename."},
        {64, "The nuke-methods available. You _should_ have at least one with erase.",
         "<insert> new, <a>dd new, <delete> current, <enter> edit nukemethod."},
        {70, "[Optional] The file to write as a message to uploader of nuked file.",
         "Metas in file: %f for filename, %d for description, %u for uploader"},
        {71, "[Optional] The file to write as a message to the sysop. Metastrings",
         "in file: %f for filename, %d for description, %u for uploader"},
        {75, "[Optional] What to look for when autonuking. Parantheses, & (AND) and",
         "| (OR) allowed. E.g: (qim|the brassfold)&music"},
        {80, "Files to read the bbbs directories/areas from. One is mandatory.",
         "<ins> Inserts new, <delete> delete dirfile, <enter> edit."},
        {97, "Basic logging of events. Like \"importing descriptions for.... \".", ""},
        {103, "Log everything which happens when reading files from areas. Slows down",
         "performance - use only for debuging!"},
        {113, "Specify the path to BBBS' external.bbb. ZazIze will then try to", "migrate your archvier settings."},
    };
    HeadlessScreen screen;
    for (const Case& c : cases) {
        QuickHelp(c.number);
        EXPECT_EQ(HelpLine(1), Padded(c.line1)) << c.number;
        EXPECT_EQ(CharAt(76, 21), 0xBA) << c.number;
        EXPECT_EQ(HelpLine(2), Padded(c.line2)) << c.number;
    }
}

TEST(HelpText, OnlyTheScreensNumbersHoldTexts)
{
    // Bases: global options 16, toggles 32, file types 48, nuke methods 64,
    // dir files 80, loglevels 96; 113 is the BBBS path. Field 10 of the
    // global options (26) has no text.
    const auto used = [](int n) {
        // This must match the table exactly: a number inside these ranges with no text, or a text
        // outside them, fails the loop below.
        return (n >= 17 && n <= 25) || (n >= 33 && n <= 41) || (n >= 48 && n <= 60) ||
               (n >= 64 && n <= 75) || n == 80 || n == 81 || (n >= 97 && n <= 107) || n == 113;
    };
    // The range starts at -1 and runs past the last used number, so it also shows that negative
    // and unused numbers give an empty view instead of failing.
    for (int n = -1; n <= 120; ++n) {
        const std::string_view text = HelpText(n);
        EXPECT_EQ(!text.empty(), used(n)) << n;
        EXPECT_LE(text.size(), 255u) << n;
    }
    EXPECT_EQ(HelpText(17),
              "[Mandatory] The directory where temporary files are stored. This directory will be totally wiped by KOR.");
    EXPECT_EQ(HelpText(22), "[Optional] Message file nuke will be using to notify user/sysop. "
                            "(main\\00000000 = conf 0, main\\00000001 = conf 1...).");
    // The 0x01 byte is the line separator that SplitHelpText breaks on, as SplitRules shows.
    EXPECT_EQ(HelpText(58), "[Recommended] Command for expanding files of this filetype.\x01"
                            "Metastrings: %p is Filename, %f is file to extract.");
    EXPECT_EQ(HelpText(65), "[Optional] The name of this nuke-method. Will be showed when nuking files in KOR.");
}

TEST(HelpText, EveryTextFitsTheBox)
{
    for (int n = 0; n < static_cast<int>(HelpTableSize); ++n) {
        const HelpLines lines = SplitHelpText(HelpText(n));
        EXPECT_LE(lines.first.size(), 71u) << n;
        EXPECT_LE(lines.second.size(), 70u) << n;
    }
}

TEST(HelpText, SplitRules)
{
    const std::string a70(70, 'a');
    const std::string b71(71, 'b');
    struct Case {
        const char* what;
        std::string text;
        std::string line1;
        std::string line2;
    };
    const Case cases[] = {
        {"empty", "", "", ""},
        {"71 characters whole", b71, b71, ""},
        {"space at 71 of 72", a70 + " z", a70, "z"},
        {"last of several spaces", "aa bb " + std::string(63, 'c') + " dd", "aa bb " + std::string(63, 'c'),
         "dd"},
        {"space at 72 is not used", "xx " + std::string(68, 'c') + " tail", "xx", std::string(68, 'c') + " tail"},
        {"space at 1", " " + std::string(75, 'c'), "", std::string(75, 'c')},
        {"separator wins over a space", "short text\x01second line", "short text", "second line"},
        {"separator with a long first half", a70 + " word and more\x01two", a70 + " word and more", "two"},
        {"first separator only", "one\x01two\x01three", "one", "two\x01three"},
        {"separator first", "\x01only line 2", "", "only line 2"},
        {"no space: hard after 70", std::string(80, 'q'), std::string(70, 'q'), std::string(10, 'q')},
    };
    for (const Case& c : cases) {
        const HelpLines lines = SplitHelpText(c.text);
        EXPECT_EQ(lines.first, c.line1) << c.what;
        EXPECT_EQ(lines.second, c.line2) << c.what;
    }
}

TEST(InfoBox, GettingArchiversBoxAndTheScreenRestoredAfterwards)
{
    HeadlessScreen screen;
    std::string pattern;
    // The repeating A–Z pattern with attribute 0x1E makes any cell that the box or the restore
    // touches wrongly differ from before.
    for (int i = 0; i < 2000; ++i) pattern += static_cast<char>('A' + i % 26);
    WriteAt(1, 1, 0x1E, pattern);
    const CellBuffer before = ScreenCells();

    InfoBox("Getting archivers...");
    EXPECT_TRUE(ScreenSaved());
    // The box is as wide as the message plus 5 cells: this 20-character message gives columns 32
    // to 56.
    EXPECT_EQ(ScreenText(14, 32, 56), "┌══┤InfoBox├════════════┐");
    EXPECT_EQ(ScreenText(15, 32, 56), "║ Getting archivers...  ║");
    EXPECT_EQ(ScreenText(16, 32, 56), "└═══════════════════════┘");
    for (int row = 14; row <= 16; ++row) EXPECT_TRUE(AttrsAre(row, 32, 56, InfoAttr)) << "row " << row;
    EXPECT_EQ(CharAt(31, 15), before[static_cast<std::size_t>(CellOffset(31, 15))]);
    EXPECT_EQ(AttrAt(31, 15), 0x1E);
    for (int row = 15; row <= 17; ++row) EXPECT_TRUE(AttrsAre(row, 57, 58, Shadow)) << "row " << row;
    EXPECT_TRUE(AttrsAre(17, 34, 58, Shadow));
    EXPECT_EQ(AttrAt(33, 17), 0x1E);
    EXPECT_EQ(AttrAt(59, 15), 0x1E);

    // Restoring must bring back every byte of every cell, and it ends the saved state.
    RestoreScreen();
    EXPECT_FALSE(ScreenSaved());
    EXPECT_EQ(ScreenCells(), before);
}

TEST(InfoBox, PositionFollowsTheLengthAndLongMessagesAreCut)
{
    struct Case {
        std::string message;
        int x1;
        int x2;
        std::string shown;
    };
    const std::string long70 = std::string(60, 'm') + "0123456789";
    // Widths follow the same rule: 47 characters give columns 18 to 69, and 23 give 30 to 57.
    // Messages longer than 64 characters are cut to 64, which fills columns 10 to 78.
    const Case cases[] = {
        {"Could not find external.bbb in specified path..", 18, 69,
         "Could not find external.bbb in specified path.."},
        {"Setting up variables...", 30, 57, "Setting up variables..."},
        {std::string(64, 'k'), 10, 78, std::string(64, 'k')},
        {long70, 10, 78, long70.substr(0, 64)},
    };
    for (const Case& c : cases) {
        HeadlessScreen screen;
        InfoBox(c.message);
        EXPECT_EQ(CharAt(c.x1, 14), 0xDA) << c.message;
        EXPECT_EQ(CharAt(c.x2, 14), 0xBF) << c.message;
        // A fresh HeadlessScreen holds zero bytes, so a zero next to the box shows the box drew
        // nothing beyond its frame.
        EXPECT_EQ(CharAt(c.x1 - 1, 14), 0) << c.message;
        EXPECT_EQ(CharAt(c.x2 + 1, 14), 0) << c.message;
        // The text starts at x1 + 2; the cells from x2 - 2 to x2 are two blanks and then the
        // frame.
        EXPECT_EQ(ScreenText(15, c.x1 + 2, c.x1 + 1 + static_cast<int>(c.shown.size())), c.shown) << c.message;
        EXPECT_EQ(ScreenText(15, c.x2 - 2, c.x2), "  ║") << c.message;
        EXPECT_TRUE(AttrsAre(15, c.x2 + 1, c.x2 + 2, Shadow)) << c.message;
        EXPECT_EQ(CharAt(1, 16), 0) << c.message;  // nothing ran over into the next row
        RestoreScreen();
    }
}

TEST(InfoBox, TheMessageIsShownBeforeTheWorkItAnnounces)
{
    HeadlessScreen screen;
    // The host starts with no keys, so if InfoBox waited for a key before showing the screen, the
    // single snapshot check below would catch it.
    TypistHost host({});
    InstallHost(&host);
    InfoBox("Searching for dirfiles...");
    ASSERT_EQ(host.Shown().size(), 1u) << "shown at once, without waiting for a key";
    // The recorded snapshot is the screen with the box already drawn, so the box is visible before
    // any work begins.
    EXPECT_EQ(host.Shown()[0], ScreenCells());
    RestoreScreen();
    // Restoring the screen does not show another frame.
    EXPECT_EQ(host.Shown().size(), 1u);
}
