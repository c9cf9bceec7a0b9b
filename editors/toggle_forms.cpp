/*
 * Runs the two switch forms on one loop. Each pass reads one key or mouse report for the line with
 * the focus, flips that switch on Space, redraws its mark and moves the focus. A ToggleLine names
 * either a bool member of Settings or a log-level flag, and IsOn and Flip pick one by whether the
 * member pointer is null. Changes go into Settings at once, so Esc and F10 both keep them;
 * headings are drawn but are never fields.
 */
#include <array>
#include <span>
#include <string_view>

#include "config/settings.h"
#include "editors/forms.h"
#include "platform/console.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

namespace {

constexpr std::uint8_t LabelAttr = 0x30;
constexpr std::uint8_t HeadingAttr = 0x38;
constexpr char CheckMark = '\xFE';

// One switch of a toggle form: a global toggle or a log-level flag.
struct ToggleLine {
    int row;
    std::string_view label;
    // nullptr for a log-level line, which then uses flag instead.
    bool SettingsRecord::*toggle;
    LogFlag flag;
};

struct Heading {
    int row;
    std::string_view text;
};

struct ToggleForm {
    int x1, y1, x2, y2;
    std::string_view title;
    // Column of the mark inside "[ ]". The global labels put "[" 30 characters in, so 15 + 30 + 1
    // gives 46; the log-level labels give 15 + 20 + 1 = 36.
    int mark_column;
    // Line f shows QuickHelp number help_base + f.
    int help_base;
    // Line f is lines[f - 1], so a line's place in the span is its field number.
    std::span<const ToggleLine> lines;
    std::span<const Heading> headings;
};

bool IsOn(const ToggleLine& line)
{
    return line.toggle != nullptr ? Settings.*line.toggle : Settings.loglevel.Has(line.flag);
}

void Flip(const ToggleLine& line)
{
    if (line.toggle != nullptr) {
        Settings.*line.toggle = !(Settings.*line.toggle);
    } else {
        Settings.loglevel.Toggle(line.flag);
    }
}

void DrawMark(const ToggleForm& form, const ToggleLine& line)
{
    WriteAt(form.mark_column, line.row, LabelAttr, IsOn(line) ? std::string_view(&CheckMark, 1) : " ");
}

void RunToggleForm(const ToggleForm& form)
{
    SaveScreen();
    DrawBox(form.x1, form.y1, form.x2, form.y2, 0x3F, 0x0F, 3, form.title);
    DrawShadow(form.x1, form.y1, form.x2, form.y2);
    for (const ToggleLine& line : form.lines) WriteAt(15, line.row, LabelAttr, line.label);
    for (const Heading& h : form.headings) WriteAt(15, h.row, HeadingAttr, h.text);
    for (const ToggleLine& line : form.lines) DrawMark(form, line);

    CurrentField = 1;
    // 9 or 11, the bound that the wrapping Up and Down use.
    FieldCount = static_cast<std::uint8_t>(form.lines.size());
    ClickPair clicks;
    while (CurrentField != LeaveForm && CurrentField != F10Pressed) {
        const ToggleLine& line = form.lines[CurrentField - 1];
        QuickHelp(form.help_base + CurrentField);
        GotoXY(form.mark_column, line.row);
        ShowCursor();
        int key = ReadKeyCode();
        // A click on a line moves the focus there, as Up or Down pressed
        // until it got there would; only a second click on the line the
        // click before it selected flips it, as Space. The wheel moves as Up
        // and Down, but stops at the first and last line.
        int clicked = 0;
        if (key == KeyCode::Mouse) {
            key = FormWheelKey(LastMouse());
            // Each line has its own row, so at most one matches. The span runs from one column
            // inside the left frame to one inside the right.
            for (std::size_t i = 0; i < form.lines.size(); ++i)
                if (ClickedIn(LastMouse(), form.x1 + 1, form.lines[i].row, form.x2 - 1, form.lines[i].row))
                    clicked = static_cast<int>(i) + 1;
            if (clicked == 0) {
                clicks.Reset();
            } else if (clicks.Second(clicked)) {
                key = KeyCode::Space;
                clicked = 0;
            }
        } else {
            clicks.Reset();
        }
        // Flips the line that had the focus before the key moves it.
        if (key == KeyCode::Space) Flip(line);
        DrawMark(form, line);
        switch (key) {
            case KeyCode::Down: CurrentField = CurrentField >= FieldCount ? 1 : CurrentField + 1; break;
            case KeyCode::Up: CurrentField = CurrentField <= 1 ? FieldCount : CurrentField - 1; break;
            case KeyCode::F10: CurrentField = F10Pressed; break;
            case KeyCode::Esc: CurrentField = LeaveForm; break;
            default: break;
        }
        // A click moves the focus after the key has been handled.
        if (clicked != 0) CurrentField = static_cast<std::uint8_t>(clicked);
        HideCursor();
    }
    RestoreScreen();
}

// Flag for the global lines; it is never read there, since their member pointer is set.
constexpr LogFlag NoFlag{};

constexpr std::array<ToggleLine, 9> GlobalToggleLines = {{
    {5, "BBBS v3.33 (WideBeta9 and Up) [ ]", &SettingsRecord::bbbs333, NoFlag},
    {6, "BBBS v3.33 (WideBeta10 and Up)[ ]", &SettingsRecord::bbbs333_10, NoFlag},
    {7, "Strip High-Ascii when dizing  [ ]", &SettingsRecord::strip_hi_diz, NoFlag},
    {8, "Strip CRLF when dizing        [ ]", &SettingsRecord::strip_crlf_diz, NoFlag},
    {9, "Strip Multispaces when dizing [ ]", &SettingsRecord::strip_multi_space, NoFlag},
    {10, "Use 80x50 mode as default     [ ]", &SettingsRecord::mode50, NoFlag},
    {11, "Use 4DOS commands for fileops [ ]", &SettingsRecord::use4dos, NoFlag},
    {12, "Show output of external utils [ ]", &SettingsRecord::show_ext_output, NoFlag},
    {13, "Use areadescs as default      [ ]", &SettingsRecord::use_area_description, NoFlag},
}};

// Row 8 is left out of the lines because the second heading stands there.
constexpr std::array<ToggleLine, 11> LogLevelLines = {{
    {5, " Basic logging      [ ]", nullptr, LogFlag::Basics},
    {6, " Nuking Files - I   [ ]", nullptr, LogFlag::NukeWhich},
    {7, " Nuking Files - II  [ ]", nullptr, LogFlag::NukeHow},
    {9, " Moving Files       [ ]", nullptr, LogFlag::MoveFiles},
    {10, " Reading descs      [ ]", nullptr, LogFlag::ReadDesc},
    {11, " Saving areas       [ ]", nullptr, LogFlag::SaveArea},
    {12, " Reading Files      [ ]", nullptr, LogFlag::ReadFiles},
    {13, " Reading Areas      [ ]", nullptr, LogFlag::ReadAreas},
    {14, " Editing Desc's I   [ ]", nullptr, LogFlag::EditDescI},
    {15, " Editing Desc's II  [ ]", nullptr, LogFlag::EditDescII},
    {16, " Erasing Files      [ ]", nullptr, LogFlag::EraseFiles},
}};

constexpr std::array<Heading, 2> LogLevelHeadings = {{
    {4, "Userlevel/Info         "},
    {8, "Bughunting/Debuging    "},
}};

}  // namespace

void GlobalToggles()
{
    RunToggleForm({13, 4, 49, 14, "Global Toggles", 46, 32, GlobalToggleLines, {}});
}

void LogLevelToggles()
{
    // Help numbers 97 to 107; rows 3 to 17 enclose the headings and lines on rows 4 to 16.
    RunToggleForm({13, 3, 39, 17, "LogLevel Toggles", 36, 96, LogLevelLines, LogLevelHeadings});
}
