/*
 * Shows ten settings in a boxed form over the saved screen and edits them one field at a time
 * until the focus becomes LeaveForm or F10Pressed, then restores the screen. The eight long paths
 * are reached through member pointers in PathFields, so one branch edits any of them in place in
 * Settings. Field 9 is redirect_ext, and field 10 is the registration number, edited through
 * EditNumber. The field editors move CurrentField, which picks the next pass's field, and both
 * ways out keep what was typed.
 */
#include <array>
#include <string_view>

#include "config/settings.h"
#include "config/text_routines.h"
#include "editors/forms.h"
#include "editors/number_field.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

namespace {

// Labels start at column 15. A label such as "TempDir   : [" is 13 characters, so FieldColumn is
// 15 + 13 = 28, the first dot inside the brackets.
constexpr int LabelColumn = 15;
constexpr int FieldColumn = 28;
constexpr std::uint8_t FieldAttr = 0x30;
// Field f shows QuickHelp number 16 + f, so fields 1 to 10 use 17 to 26.
constexpr int HelpBase = 16;

struct PathField {
    int row;
    std::string_view label;
    // Member pointer into SettingsRecord, read and written as Settings.*value, so one PathField
    // covers any of the eight path settings.
    String255 SettingsRecord::*value;
};

// Fields 1 to 8: the long texts, shown in 46 columns.
constexpr std::array<PathField, 8> PathFields = {{
    {5, "TempDir   : [..............................................]", &SettingsRecord::tempdir},
    {6, "BuedDir   : [..............................................]", &SettingsRecord::bueddir},
    {7, "Logfile   : [..............................................]", &SettingsRecord::logfile},
    {8, "UserFile  : [..............................................]", &SettingsRecord::userfile},
    {9, "RecycleBin: [..............................................]", &SettingsRecord::recycle_bin},
    {10, "NukeMsgFile:[..............................................]", &SettingsRecord::nuke_msg_file},
    {11, "ColorFile : [..............................................]", &SettingsRecord::colorfile},
    {12, "CommentFile:[..............................................]", &SettingsRecord::commentfile},
}};
constexpr int RedirectRow = 13;
constexpr std::string_view RedirectLabel = "Redirectst: [..........]";
constexpr int RegNumRow = 14;
constexpr std::string_view RegNumLabel = "BBBS Reg.#: [.....]";
// The range 0 to 65535 is what the uint16_t bbbsregnum holds, so the number EditNumber returns
// always fits the cast in the loop.
constexpr NumberField RegNumField = {"BBBS Reg.#", 0, 65535, 5, 5, FieldColumn, RegNumRow, FieldAttr};

// Where each field is clicked: its label and its bracketed window.
constexpr std::array<FieldSpot, 10> Spots = {{
    {5, LabelColumn, FieldColumn + 46}, {6, LabelColumn, FieldColumn + 46}, {7, LabelColumn, FieldColumn + 46},
    {8, LabelColumn, FieldColumn + 46}, {9, LabelColumn, FieldColumn + 46}, {10, LabelColumn, FieldColumn + 46},
    {11, LabelColumn, FieldColumn + 46}, {12, LabelColumn, FieldColumn + 46},
    {RedirectRow, LabelColumn, FieldColumn + 10}, {RegNumRow, LabelColumn, FieldColumn + 5},
}};

}  // namespace

void GlobalOptions()
{
    SaveScreen();
    DrawBox(13, 4, 76, 15, 0x3F, 0x0F, 3, "Global Options");
    DrawShadow(13, 4, 76, 15);
    for (const PathField& f : PathFields) WriteAt(LabelColumn, f.row, FieldAttr, f.label);
    WriteAt(LabelColumn, RedirectRow, FieldAttr, RedirectLabel);
    WriteAt(LabelColumn, RegNumRow, FieldAttr, RegNumLabel);

    // Only the first 46 of up to 255 characters are shown, so a long path stays inside its
    // brackets.
    for (const PathField& f : PathFields) WriteAt(FieldColumn, f.row, FieldAttr, (Settings.*f.value).View().substr(0, 46));
    WriteAt(FieldColumn, RedirectRow, FieldAttr, Settings.redirect_ext.View().substr(0, 10));
    WriteAt(FieldColumn, RegNumRow, FieldAttr, IntToText(Settings.bbbsregnum).View().substr(0, 5));

    const FormFields clickable(Spots);
    // Set before the first edit, because EditNumber reads CurrentField. Spots, PathFields and the
    // branches below all number the fields 1 to 10 in the same order, and changing one order
    // without the others mismatches clicks and edits.
    CurrentField = 1;
    FieldCount = 10;
    do {
        QuickHelp(CurrentField + HelpBase);
        if (CurrentField <= PathFields.size()) {
            const PathField& f = PathFields[CurrentField - 1];
            String255& value = Settings.*f.value;
            // The same string is both source and target, so the setting is edited in place. The
            // window is 46 columns wide and holds up to 255 characters.
            EditLine(value, value, 46, 255, FieldColumn, f.row, 3, 0, '.', false);
        } else if (CurrentField == 9) {
            EditLine(Settings.redirect_ext, Settings.redirect_ext, 10, 10, FieldColumn, RedirectRow, 3, 0, '.', false);
        } else {
            // The number is edited as text and taken back whatever way the
            // field was left, once it is one the setting holds.
            Settings.bbbsregnum = static_cast<std::uint16_t>(EditNumber(Settings.bbbsregnum, RegNumField));
        }
    } while (CurrentField != LeaveForm && CurrentField != F10Pressed);
    RestoreScreen();
}
