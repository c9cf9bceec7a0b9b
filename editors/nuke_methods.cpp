#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"
#include "config/text_routines.h"
#include "editors/list_browser.h"
#include "editors/list_editors.h"
#include "editors/number_field.h"
#include "platform/console.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

namespace {

constexpr std::uint8_t FormAttr = 0x30;  // black on cyan
constexpr int HelpBase = 64;
constexpr int LabelColumn = 15;
constexpr int ValueColumn = 27;
constexpr char SetMark = '\xFE';

const ListBrowserTable NukeMethodsList = {
    .count = [] { return int{Settings.NukeMethods.Count()}; },
    .full = [] { return Settings.NukeMethods.Full(); },
    .add_new = [](int k) { Settings.NukeMethods.InsertAt(k); },
    .remove = [](int k) { Settings.NukeMethods.Remove(k); },
    .shown_text = [](int k) { return Settings.NukeMethods[k].name.View(); },
    .set_shown_text = [](int k, std::string_view text) { Settings.NukeMethods[k].name = text; },
    .edit = EditNukeMethod,
    .cut = nullptr,
    .pad_width = 26,
    .box_right = 45,
    .text_column = 19,
    .title = "NukeMethods",
    .help_number = HelpBase,
    .adding = ListAdding::InsertAtCurrent,
    .full_message = "The list is full: 30 nuke methods at most.",
};

// The labels of fields 1 to 11, on rows 4 to 14.
constexpr std::array<std::string_view, 11> Labels = {
    "Name       [..........................]",
    "Erase      [ ]",
    "Diz It     [ ]",
    "RemCredits [...]",
    "GivCredits [...]",
    "UserFile   [..............................................]",
    "SysOpFile  [..............................................]",
    "Move To    [..............................................]",
    "AddToDesc  [..............................................]",
    "External   [..............................................]",
    "Look for   [..............................................]",
};
constexpr int FirstRow = 4;
constexpr int NameField = 1, EraseField = 2, DizItField = 3, RemCreditsField = 4, GivCreditsField = 5;
constexpr int FirstTextField = 6;
constexpr int NameWidth = 25, CreditsWidth = 3, TextWidth = 46;

// The texts of fields 6 to 11.
constexpr std::array<String255 NukeMethod::*, 6> Texts = {
    &NukeMethod::notify_user_file, &NukeMethod::notify_sysop_file, &NukeMethod::moveto,
    &NukeMethod::add_to_description, &NukeMethod::external, &NukeMethod::lookfor,
};

int RowOf(int f) { return FirstRow + f - 1; }

// Where each field is clicked: its label and its bracketed window.
constexpr std::array<FieldSpot, 11> Spots = [] {
    std::array<FieldSpot, 11> spots{};
    for (std::size_t i = 0; i < Labels.size(); ++i)
        spots[i] = {FirstRow + static_cast<int>(i), LabelColumn, LabelColumn + static_cast<int>(Labels[i].size()) - 1};
    return spots;
}();

void ShowMark(int f, bool set)
{
    WriteAt(ValueColumn, RowOf(f), FormAttr, set ? std::string_view(&SetMark, 1) : " ");
}

void ShowText(int f, std::string_view text, int width)
{
    WriteAt(ValueColumn, RowOf(f), FormAttr, text.substr(0, static_cast<std::size_t>(width)));
}

void EditText(String255& value, int f, int width, int max_length)
{
    EditLine(value, value, width, max_length, ValueColumn, RowOf(f), 3, 0, '.', false);
}

// A credit multiplier, edited as text and taken back however the field was
// left, once it is one the method holds.
void EditCredits(std::uint16_t& value, int f, std::string_view label)
{
    const NumberField field = {label, 0, 65535, CreditsWidth, CreditsWidth, ValueColumn, RowOf(f), FormAttr};
    value = static_cast<std::uint16_t>(EditNumber(value, field));
}

// A toggle is one key at a time: Space flips it, Down and Up move, F10 and
// Esc leave the form; any other key asks again. clicks: the form's, across
// its fields.
void EditToggle(bool& value, int f, ClickPair& clicks)
{
    GotoXY(ValueColumn, RowOf(f));
    ShowCursor();
    int key = ReadKeyCode();
    // A click on a field moves the focus there, as Up or Down pressed until
    // it got there would; only a second click on this toggle, selected by
    // the click before it, flips it, as Space. The wheel moves as Up and
    // Down, but stops at the first and last field.
    int clicked = 0;
    if (key == KeyCode::Mouse) {
        key = FormWheelKey(LastMouse());
        clicked = ClickedField(LastMouse());
        if (clicked == 0) {
            clicks.Reset();
        } else if (clicks.Second(clicked)) {
            key = clicked == CurrentField ? KeyCode::Space : 0;
        }
    } else {
        clicks.Reset();
    }
    if (key == KeyCode::Space) value = !value;
    ShowMark(f, value);
    switch (key) {
        case KeyCode::Down: ++CurrentField; break;
        case KeyCode::Up: --CurrentField; break;
        case KeyCode::F10: CurrentField = F10Pressed; break;
        case KeyCode::Esc: CurrentField = LeaveForm; break;
        default: break;
    }
    if (clicked != 0 && clicked != CurrentField) CurrentField = static_cast<std::uint8_t>(clicked);
    HideCursor();
}

// The method as the next read of kor.cfg gives it back: its lines as a
// save writes them, read by the reader. Settings is left as it was.
NukeMethod ReadBack(const NukeMethod& m)
{
    struct KeepSettings {
        std::unique_ptr<SettingsRecord> kept = std::make_unique<SettingsRecord>(Settings);
        ~KeepSettings() { Settings = *kept; }
    } keep;
    ResetSettings();
    NukeMethod& written = *Settings.NukeMethods.Add();
    written = m;
    written.name = "m";  // a method without a name is not written at all
    const std::string text = ComposeConfig(Settings);
    ResetSettings();
    ApplyConfigText(text);
    return Settings.NukeMethods.Empty() ? NukeMethod{} : Settings.NukeMethods[1];
}

// What the next read makes of a text that takes one word, as the sysop
// should hear it; empty when it comes back as typed (in small letters).
std::string ReadAgain(std::string_view label, const String255& typed, const String255& back)
{
    const std::string_view given = TrimSpaces(typed.View());
    if (given.empty() || LowerCaseAscii(String255(given)) == back) return {};
    const std::string quoted = "'" + std::string(given) + "'";
    if (back.Empty()) return std::string(label) + " takes one word: " + quoted + " is lost when kor.cfg is read again";
    return std::string(label) + " " + quoted + " is read again as '" + std::string(back.View()) + "'";
}

// A box for what the next read of kor.cfg does not give back of the method
// as it was left: a Move To or External of more than one word, Erase beside
// Move To. One key closes it.
void TellWhatTheNextReadMakesOf(const NukeMethod& m)
{
    const NukeMethod back = ReadBack(m);
    std::vector<std::string> lines;
    if (std::string s = ReadAgain("Move To", m.moveto, back.moveto); !s.empty()) lines.push_back(s);
    if (std::string s = ReadAgain("External", m.external, back.external); !s.empty()) lines.push_back(s);
    if (m.erase && !back.erase) lines.push_back("Erase gives way to Move To");
    if (!lines.empty()) MessageBox(lines);
}

void EditField(NukeMethod& m, int f, ClickPair& clicks)
{
    // A text field reads its keys itself: a click there that moved the
    // focus to a toggle selected that toggle.
    const auto text = [&clicks](auto&& edit) {
        edit();
        clicks.Reset();
        if (LastKeyWasMouse()) {
            const int clicked = ClickedField(LastMouse());
            if (clicked != 0 && clicked == CurrentField) (void)clicks.Second(clicked);
        }
    };
    switch (f) {
        case NameField: return text([&] { EditText(m.name, f, NameWidth, NameWidth); });
        case EraseField: return EditToggle(m.erase, f, clicks);
        case DizItField: return EditToggle(m.dizit, f, clicks);
        case RemCreditsField: return text([&] { EditCredits(m.remove_credits, f, "RemCredits"); });
        case GivCreditsField: return text([&] { EditCredits(m.give_credits, f, "GivCredits"); });
        default:
            return text([&] { EditText(m.*Texts[static_cast<std::size_t>(f - FirstTextField)], f, TextWidth, 255); });
    }
}

}  // namespace

void EditNukeMethod(int k)
{
    DrawBox(13, 3, 76, 15, 0x3F, 0x0F, 3, "NukeMethod Configuration");
    DrawShadow(13, 3, 76, 15);
    NukeMethod work = Settings.NukeMethods[k];
    for (int f = 1; f <= static_cast<int>(Labels.size()); ++f)
        WriteAt(LabelColumn, RowOf(f), FormAttr, Labels[static_cast<std::size_t>(f - 1)]);
    ShowText(NameField, work.name.View(), NameWidth);
    ShowMark(EraseField, work.erase);
    ShowMark(DizItField, work.dizit);
    ShowText(RemCreditsField, IntToText(work.remove_credits).View(), CreditsWidth);
    ShowText(GivCreditsField, IntToText(work.give_credits).View(), CreditsWidth);
    for (int f = FirstTextField; f <= static_cast<int>(Labels.size()); ++f)
        ShowText(f, (work.*Texts[static_cast<std::size_t>(f - FirstTextField)]).View(), TextWidth);

    const FormFields clickable(Spots);
    CurrentField = 1;
    FieldCount = static_cast<std::uint8_t>(Labels.size());
    ClickPair clicks;
    while (CurrentField != LeaveForm && CurrentField != F10Pressed) {
        QuickHelp(HelpBase + CurrentField);
        EditField(work, CurrentField, clicks);
    }
    // Every way out keeps what was typed; notify_user and notify_sysop travel
    // through unchanged. What the next read of kor.cfg would not give back is
    // told now, where it can still be mended.
    TellWhatTheNextReadMakesOf(work);
    Settings.NukeMethods[k] = work;
}

void EditNukeMethods() { RunListBrowser(NukeMethodsList); }
