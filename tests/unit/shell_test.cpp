#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/config_writer.h"
#include "config/settings.h"
#include "platform/program_exit.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// Runs the whole program in-process until the key script ends or the
// program does; returns the exit code, or -1 when the keys ran out first.
int RunProgram()
{
    try {
        RunZazIze();
    } catch (const ProgramEnd& end) {
        return end.code;
    } catch (const KeyScriptEnded&) {
        return -1;
    }
    return -2;
}

// n cells of the shaded background.
std::string Shade(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "░";
    return s;
}

int BarRow()
{
    int found = 0;
    for (int row = 6; row <= 14; ++row)
        if (AttrsAre(row, 5, 23, 0x2F)) found = found ? -1 : row;
    return found;
}

}  // namespace

TEST(Shell, FirstScreenShowsBackgroundTitleAndMainMenu)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    EXPECT_EQ(RunProgram(), -1);
    // Shaded background everywhere outside the title, the menu and its shadow.
    EXPECT_EQ(CharAt(1, 1), 0xB0);
    EXPECT_EQ(AttrAt(1, 1), 0x7F);
    EXPECT_EQ(CharAt(80, 25), 0xB0);
    EXPECT_EQ(AttrAt(80, 25), 0x7F);
    EXPECT_EQ(CharAt(9, 1), 0xB0);
    EXPECT_EQ(CharAt(71, 1), 0xB0);
    EXPECT_EQ(ScreenText(1, 10, 12), "KOR");
    EXPECT_NE(CharAt(70, 1), 0xB0);
    EXPECT_TRUE(AttrsAre(1, 1, 80, 0x7F));
    // The banner lines were painted over.
    EXPECT_EQ(CharAt(1, 2), 0xB0);
    // The menu.
    EXPECT_EQ(ScreenText(5, 3, 25), "┌──┤ Main Menu ├──────┐");
    EXPECT_EQ(ScreenText(6, 5, 23), " Global options    ");
    EXPECT_EQ(ScreenText(13, 5, 23), " Quit (Don't save) ");
    EXPECT_EQ(ScreenText(14, 5, 23), " Exit (Save)       ");
    EXPECT_EQ(ScreenText(15, 3, 25), "└─────────────────────┘");
    EXPECT_EQ(BarRow(), 6);
    EXPECT_EQ(AttrAt(26, 6), 0x08);
    EXPECT_EQ(CharAt(26, 6), 0xB0);
    EXPECT_EQ(AttrAt(5, 16), 0x08);
    EXPECT_FALSE(CursorShown());
    EXPECT_FALSE(std::filesystem::exists("kor.cfg"));
}

TEST(Shell, EscMovesTheBarToExitInsAndDelDoNothing)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    StepHost host({
        [] { PushKeyCode(KeyCode::Down); },
        [] { EXPECT_EQ(BarRow(), 7); PushKeyCode(KeyCode::Ins); },
        [] { EXPECT_EQ(BarRow(), 7); PushKeyCode(KeyCode::Del); },
        [] { EXPECT_EQ(BarRow(), 7); PushKeyCode(KeyCode::Esc); },
        [] { EXPECT_EQ(BarRow(), 14); PushKeyCode(KeyCode::Esc); },
        [] { EXPECT_EQ(BarRow(), 14); },
    });
    InstallHost(&host);
    EXPECT_EQ(RunProgram(), -1);
    EXPECT_EQ(BarRow(), 14);
}

TEST(Shell, TheBarReturnsToTheEntryThatWasUsed)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    HeadlessScreen::Keys({KeyCode::Down, KeyCode::Down, KeyCode::Enter, KeyCode::Esc});
    EXPECT_EQ(RunProgram(), -1);
    EXPECT_EQ(BarRow(), 8);  // back from the LogLevel toggles form
    EXPECT_EQ(ScreenText(3, 13, 20), "░░░░░░░░");  // the form is gone
    EXPECT_EQ(ScreenText(5, 3, 25), "┌──┤ Main Menu ├──────┐");
}

TEST(Shell, QuitShowsTheClosingScreenAndWritesNothing)
{
    TempWorkDir dir;
    HeadlessScreen screen;
    HeadlessScreen::Keys({KeyCode::Up, KeyCode::Up, KeyCode::Enter});
    EXPECT_EQ(RunProgram(), 0);
    const char* lines[] = {
        "Korvane Configuration Utility for __ WideBeta 2",
        "",
        "If you want some extra functionality, and more control, you should probably",
        "go through the KOR.CFG to adjust settings to be just the way you like them.",
        "But you probably don't want to do that unless you are a KOR guru ;)",
        "",
        "Bug reports and suggestions goes to: ",
    };
    for (int row = 1; row <= 7; ++row) {
        const std::string expected = lines[row - 1];
        EXPECT_EQ(ScreenText(row, 1, static_cast<int>(expected.size())), expected) << row;
    }
    EXPECT_NE(ScreenText(7).find('@'), std::string::npos);
    for (int row = 1; row <= 25; ++row) EXPECT_TRUE(AttrsAre(row, 1, 80, 0x07)) << row;
    EXPECT_EQ(ScreenText(8), std::string(80, ' '));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 8);
    EXPECT_TRUE(CursorShown());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

namespace {

// The row of the screen that holds the text, 0 when none does.
int RowHolding(const std::string& text)
{
    for (int row = 1; row <= 25; ++row)
        if (ScreenText(row).find(text) != std::string::npos) return row;
    return 0;
}

std::string FileText(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const char* name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// The main menu's keys that put c:\new into TempDir and move on; keys typed
// ahead of Down would be dropped, so the next step leaves.
void EditTempDir()
{
    HeadlessScreen::Keys({KeyCode::Enter});
    HeadlessScreen::Type("c:\\new");
    HeadlessScreen::Keys({KeyCode::Down});
}

// Leaves the form, then Esc to " Exit (Save) " and Enter.
void LeaveAndSave() { HeadlessScreen::Keys({KeyCode::Esc, KeyCode::Esc, KeyCode::Enter}); }

constexpr uid_t Nobody = 65534;

// Runs a step as a user without the rights root has; as any other user, as
// that user.
class NotRoot {
public:
    NotRoot()
    {
        if (::geteuid() == 0) {
            root_ = true;
            EXPECT_EQ(::setegid(Nobody), 0);
            EXPECT_EQ(::seteuid(Nobody), 0);
        }
    }
    ~NotRoot() { Back(); }
    void Back()
    {
        if (root_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
            root_ = false;
        }
    }

private:
    bool root_ = false;
};

}  // namespace

// A kor.cfg in a directory that this user may not write and that he may not
// write himself: the start-up says so, Exit (Save) tells the error in a box
// and the main menu comes back with the edit; once the directory is opened
// the same Exit (Save) saves it.
TEST(Shell, AFailedSaveIsToldAndKeepsEveryEdit)
{
    TempWorkDir dir;
    WriteText("kor.cfg", "tempdir=old\r\n");
    ASSERT_EQ(::chmod("kor.cfg", 0444), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    HeadlessScreen screen;
    NotRoot user;
    StepHost host({
        [] {
            // At start-up, before any edit.
            EXPECT_NE(RowHolding("kor.cfg: Permission denied"), 0);
            EXPECT_NE(RowHolding("Changes cannot be saved: Exit (Save) fails until this is mended."), 0);
            EXPECT_EQ(BarRow(), 0);  // the main menu is not there yet
            PushKeyCode(' ');
        },
        [] {
            EXPECT_EQ(RowHolding("Permission denied"), 0);
            EXPECT_EQ(BarRow(), 6);
            EditTempDir();
        },
        [] { LeaveAndSave(); },
        [] {
            const int row = RowHolding("kor.cfg: Permission denied");
            ASSERT_NE(row, 0);
            EXPECT_NE(ScreenText(row - 1).find("InfoBox"), std::string::npos);
            EXPECT_EQ(RowHolding("Not saved: kor.cfg is as it was, and every edit is still here."), row + 1);
            EXPECT_EQ(RowHolding("Mend the cause, then pick Exit (Save) again; or Quit (Don't save)."), row + 2);
            EXPECT_EQ(FileText("kor.cfg"), "tempdir=old\r\n");
            PushKeyCode(KeyCode::Esc);
        },
        [] {
            // The menu is back, the bar on Exit (Save), the edit kept.
            EXPECT_EQ(RowHolding("Permission denied"), 0);
            EXPECT_EQ(BarRow(), 14);
            EXPECT_EQ(Settings.tempdir.Str(), "c:\\new");
            EXPECT_NE(::faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS), 0);
            // Mended from another terminal.
            if (::geteuid() == Nobody) {
                EXPECT_EQ(::seteuid(0), 0);
                EXPECT_EQ(::chmod(".", 0777), 0);
                EXPECT_EQ(::seteuid(Nobody), 0);
            } else {
                EXPECT_EQ(::chmod(".", 0755), 0);
            }
            PushKeyCode(KeyCode::Enter);
        },
    });
    InstallHost(&host);
    const int code = RunProgram();
    user.Back();
    ::chmod(".", 0755);
    EXPECT_EQ(code, 0);
    EXPECT_NE(FileText("kor.cfg").find("\r\ntempdir=c:\\new\r\n"), std::string::npos);
}

// What the box says for failures the sysop cannot cause at will: the verbs'
// words for the error, and a rewrite in place that could not put the old
// text back.
TEST(Shell, AFailedSaveNamesTheErrorAndWhatBecameOfKorCfg)
{
    const struct {
        SaveFailure failure;
        bool secondName;  // kor.cfg has a hard link: rewritten in place
        const char* error;
        const char* left;
        bool oldKept;
    } cases[] = {
        {{SaveStep::Create, EROFS}, false, "kor.cfg: Read-only file system",
         "Not saved: kor.cfg is as it was, and every edit is still here.", true},
        {{SaveStep::Write, ENOSPC}, false, "kor.cfg: disk full or write error",
         "Not saved: kor.cfg is as it was, and every edit is still here.", true},
        {{SaveStep::Write, EIO}, true, "kor.cfg: Input/output error",
         "Not saved: kor.cfg is as it was, and every edit is still here.", true},
        {{SaveStep::Write, EIO, true}, true, "kor.cfg: Input/output error",
         "Not saved, and kor.cfg may be left part-written; every edit is here.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TempWorkDir dir;
        const std::string old = "tempdir=old\r\n" + std::string(9000, ' ');
        WriteText("kor.cfg", old);
        if (c.secondName) {
            ASSERT_EQ(::link("kor.cfg", "kor.lnk"), 0);
        }
        HeadlessScreen screen;
        InjectedSaveFailure = c.failure;
        StepHost host({
            [] {
                PushKeyCode(KeyCode::Enter);  // closes the start-up box of the line of blanks
                EditTempDir();
            },
            [] { LeaveAndSave(); },
            [&] {
                const int row = RowHolding(c.error);
                ASSERT_NE(row, 0);
                EXPECT_EQ(RowHolding(c.left), row + 1);
                EXPECT_EQ(FileText("kor.cfg") == old, c.oldKept);
                PushKeyCode(KeyCode::Enter);
            },
            [] {
                EXPECT_EQ(BarRow(), 14);
                EXPECT_EQ(Settings.tempdir.Str(), "c:\\new");
            },
        });
        InstallHost(&host);
        EXPECT_EQ(RunProgram(), -1);
        InjectedSaveFailure = {};
        const auto names = std::distance(std::filesystem::directory_iterator("."), {});
        EXPECT_EQ(names, c.secondName ? 2 : 1);  // no new file left beside it
    }
}

// A hand-edited kor.cfg: one box at the start with how many lines a save
// drops or changes and the first of them; a key closes it and the main
// menu is there.
TEST(Shell, AHandEditedKorCfgIsToldInOneBoxAtTheStart)
{
    TempWorkDir dir;
    {
        std::ofstream f("kor.cfg", std::ios::binary);
        f << "tempdir=c:\\temp\r\nfrob=1\r\nuse4dos=yes\r\nzip.define=0,PK\r\nzip.desc=5,0\r\nA note\r\n"
             "tempdir=c:\\tmp\r\n";
    }
    HeadlessScreen screen;
    StepHost host({
        [] {
            // The message box, as wide as its widest line and centred on the
            // row of the program's other messages.
            const auto inside = [](std::string text) { return "║ " + text.append(61 - text.size(), ' ') + "║"; };
            std::string top = "┌══┤InfoBox├", bottom = "└";
            for (int i = 0; i < 51; ++i) top += "═";
            for (int i = 0; i < 62; ++i) bottom += "═";
            const std::string rows[] = {
                top + "┐",
                inside("A save drops or changes 5 lines of kor.cfg:"),
                inside("1: tempdir: set again on line 7, which wins"),
                inside("2: unknown key 'frob': a save drops this line"),
                inside("3: use4dos: 'yes' is neither TRUE nor FALSE: read as FALSE"),
                inside("5: zip.desc: length 0 is not above 0: a save drops this line"),
                inside("zazize --check lists them all."),
                bottom + "┘",
            };
            for (int row = 12; row <= 19; ++row) {
                EXPECT_EQ(ScreenText(row, 12, 75), rows[row - 12]) << row;
                EXPECT_TRUE(AttrsAre(row, 12, 75, 0x2F)) << row;
            }
            EXPECT_TRUE(AttrsAre(20, 14, 77, 0x08));  // the shadow
            PushKeyCode(KeyCode::Enter);
        },
        [] {
            EXPECT_EQ(BarRow(), 6);
            EXPECT_EQ(ScreenText(10, 30, 70), Shade(41));  // the box is gone
        },
    });
    InstallHost(&host);
    EXPECT_EQ(RunProgram(), -1);
}

// No box for the presets (no kor.cfg) or for a file the program wrote.
TEST(Shell, NoBoxAtTheStartForThePresetsOrAFileTheProgramWrote)
{
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "a file the program wrote" : "the presets");
        TempWorkDir dir;
        if (written) {
            std::filesystem::copy_file(std::filesystem::path(ZAZIZE_SOURCE_DIR) / "tests/data/full.kor.cfg",
                                       "kor.cfg");
            // Hand edits, then the program's own save.
            std::ofstream(std::filesystem::path("kor.cfg"), std::ios::binary | std::ios::app)
                << "frob=1\r\nnote\r\n";
            HeadlessScreen screen;
            HeadlessScreen::Keys({KeyCode::Enter, KeyCode::Up, KeyCode::Enter});  // the box, then Exit (Save)
            ASSERT_EQ(RunProgram(), 0);
        }
        HeadlessScreen screen;
        StepHost host({
            [] {
                EXPECT_EQ(BarRow(), 6);
                EXPECT_EQ(ScreenText(7, 30, 78), Shade(49));
            },
        });
        InstallHost(&host);
        EXPECT_EQ(RunProgram(), -1);
    }
}
