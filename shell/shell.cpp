/*
 * Drives the program. StartUp paints the screen and loads kor.cfg, and then RunZazIze loops on
 * MainMenu: choices 1 to 7 go to the routines in MenuEntryRoutines, 8 goes to ClosingScreen and 9
 * goes to SaveConfig. The one main_menu object is shared by all of them and keeps its bar position
 * from one Run to the next. The loop is left by an exception, such as the ProgramEnd that
 * ClosingScreen throws.
 */
#include "shell/shell.h"

#include <array>
#include <string_view>

#include "config/config_check.h"
#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "editors/forms.h"
#include "editors/list_editors.h"
#include "migrate/migrate.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "platform/video.h"
#include "screen/primitives.h"
#include "shell/pick_menu.h"
#include "shell/save_notices.h"

namespace {

constexpr std::string_view BannerLine1 = "Korvane Configuration utility v1.00";
constexpr std::string_view BannerLine2 = "Copyright (C) 2026 the ZazIze developers.";
constexpr std::string_view TitleLine = "KOR Configuration v1.00, Copyright (C) 2026 ZazIze developers";
// Starting at column 10, 61 characters end at column 70.
static_assert(TitleLine.size() == 61, "the title line fills columns 10 to 70");

constexpr std::array<std::string_view, 7> ClosingText = {
    "Korvane Configuration Utility for __ WideBeta 2",
    "",
    "If you want some extra functionality, and more control, you should probably",
    "go through the KOR.CFG to adjust settings to be just the way you like them.",
    "But you probably don't want to do that unless you are a KOR guru ;)",
    "",
    "Bug reports and suggestions goes to: zazize-bugs@example.org",
};

constexpr std::uint8_t BackgroundChar = 0xB0;
constexpr std::uint8_t BackgroundAttr = 0x7F;

// Entry n is run for menu choice n, so the order must match the first seven labels of
// MainMenuItems.
constexpr std::array<void (*)(), 7> MenuEntryRoutines = {
    GlobalOptions,
    GlobalToggles,
    LogLevelToggles,
    EditDirFiles,
    EditFileTypes,
    EditNukeMethods,
    MigrateFromBbbs,
};

PickMenu main_menu;

void PaintBackground()
{
    auto& cells = ScreenCells();
    // Each screen cell is two bytes, the character and then the attribute, so the loop steps by 2.
    for (int i = 0; i < ScreenBufferBytes; i += 2) {
        cells[static_cast<std::size_t>(i)] = BackgroundChar;
        cells[static_cast<std::size_t>(i) + 1] = BackgroundAttr;
    }
}

void BuildMainMenu()
{
    main_menu.Init();
    // Rows 5 to 15 leave 9 inner rows, one for each item. Columns 3 to 25 give a 19-column bar,
    // the width of each label.
    main_menu.SetBounds(3, 5, 25, 15);
    // Items are white on colour 1, and the bar is white on colour 2.
    main_menu.SetColors(15, 1, 15, 2, 15);
    main_menu.SetFrameStyle(1);
    for (const auto& item : MainMenuItems) main_menu.AddItem(item.View());
}

// Banner, shaded background, title line, settings loaded, main menu built.
void StartUp()
{
    ResetSettings();
    ScreenBytes = ScreenBufferBytes;
    ConsoleWriteLn(BannerLine1);
    ConsoleWriteLn(BannerLine2);
    HideCursor();
    PaintBackground();
    GotoXY(10, 1);
    TextColor(15);
    TextBackground(7);
    ConsoleWrite(TitleLine);
    FindingsHead lost;
    LoadConfigFinding(lost);  // without a readable kor.cfg the presets stay
    TellIfSaveRefused();
    // Init copies the screen as it now stands, background and title included, and Done in
    // ClosingScreen writes that copy back.
    BuildMainMenu();
    TellWhatASaveChanges(lost);
}

}  // namespace

const std::array<ShortString<20>, 9> MainMenuItems = {
    " Global options    ", " Global toggles    ", " LogLevel toggles  ",
    " Dirfiles          ", " Filetypes         ", " Nukemethods       ",
    " Migrate BBBS Cfg  ", " Quit (Don't save) ", " Exit (Save)       ",
};

int MainMenu()
{
    for (;;) {
        main_menu.Run(" Main Menu ");
        switch (main_menu.Outcome) {
            // Esc does not leave the program: it moves the bar to Exit (Save) and runs the menu
            // again, so one Enter then saves.
            case Outcomes::Esc: main_menu.Current = 9; break;
            case Outcomes::Enter: return main_menu.Current;
            default: break;  // Ins and Del do nothing here
        }
    }
}

void ClosingScreen()
{
    // main_menu is a global and was not made with new, so it is not disposed.
    main_menu.Done(false);
    SetTextAttr(0x07);
    ClrScr();
    for (std::string_view line : ClosingText) ConsoleWriteLn(line);
    ShowCursor();
    // The exception carries exit code 0 up to the caller of RunZazIze.
    throw ProgramEnd{0};
}


void RunZazIze()
{
    StartUp();
    for (;;) {
        const int choice = MainMenu();
        // The choice minus 1 indexes MenuEntryRoutines. When a routine returns, the menu runs
        // again with the bar where it was.
        if (choice >= 1 && choice <= 7) {
            MenuEntryRoutines[static_cast<std::size_t>(choice - 1)]();
        } else if (choice == 8) {
            ClosingScreen();
        } else if (choice == 9) {
            SaveConfig();  // back here only when the save failed: the bar stays on it
        }
    }
}
