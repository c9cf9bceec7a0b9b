/*
 * Connects the FileTypes list to the shared list browser and provides the form that edits one file
 * type. The form has 17 fields, described by Labels, Fields and Spots in the same order; FieldText
 * and EditField map a field number to a FileType member, fields 8 to 17 going through the Commands
 * member pointers. EditFileType edits a copy, looping on CurrentField, which the line editor
 * moves, until the form is left or F10 pressed, then stores the copy back.
 */
#include <array>
#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "config/text_routines.h"
#include "editors/list_browser.h"
#include "editors/list_editors.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

namespace {

constexpr std::uint8_t FormAttr = 0x30;  // black on cyan
// Help numbers are HelpBase plus the field number, and the list's own help is HelpBase itself.
constexpr int HelpBase = 48;

const ListBrowserTable FileTypesList = {
    .count = [] { return int{Settings.FileTypes.Count()}; },
    .full = [] { return Settings.FileTypes.Full(); },
    .add_new = [](int k) { Settings.FileTypes.InsertAt(k); },
    .remove = [](int k) { Settings.FileTypes.Remove(k); },
    .shown_text = [](int k) { return Settings.FileTypes[k].name.View(); },
    .set_shown_text = [](int k, std::string_view text) { Settings.FileTypes[k].name = text; },
    .edit = EditFileType,
    .cut = nullptr,
    .pad_width = 25,
    .box_right = 45,
    .text_column = 19,
    .title = "FileTypes",
    .help_number = HelpBase,
    .adding = ListAdding::AppendOnInsert,
    .full_message = "The list is full: 50 file types at most.",
};

struct Label {
    int column, row;
    std::string_view text;
};

// One label text serves both the DOS and the OS/2 command rows.
constexpr std::string_view EditLabel = "Edit:    [..........................................................]";
constexpr std::string_view ViewLabel = "View:    [..........................................................]";
constexpr std::string_view ExpandLabel = "Expand:  [..........................................................]";
constexpr std::string_view CompressLabel = "Compress:[..........................................................]";
constexpr std::string_view CommentLabel = "Comment: [..........................................................]";

// Rows 7 and 13 carry only the "DOS" and "Os2" headings; they have no field.
constexpr std::array<Label, 17> Labels = {{
    {5, 2, "Name:    [.........................]"},
    {5, 3, "Ext :    [...]"},
    {5, 4, "Recognition offset : [..]  Bytes : [....................]"},
    {5, 5, "Description offset : [..]  Length: [...]"},
    {5, 6, "PreDesc: [..........................]"},
    {4, 7, "DOS"},
    {5, 8, EditLabel},
    {5, 9, ViewLabel},
    {5, 10, ExpandLabel},
    {5, 11, CompressLabel},
    {5, 12, CommentLabel},
    {4, 13, "Os2"},
    {5, 14, EditLabel},
    {5, 15, ViewLabel},
    {5, 16, ExpandLabel},
    {5, 17, CompressLabel},
    {5, 18, CommentLabel},
}};

struct Field {
    int column, row, width, max_length;
};

// Fields 1 to 17 in their order.
constexpr std::array<Field, 17> Fields = {{
    {15, 2, 25, 25},  // name
    {15, 3, 3, 3},    // extension
    {27, 4, 2, 2},    // recognition_offset
    {41, 4, 20, 20},  // recognition_bytes
    {27, 5, 2, 2},    // desc_offset
    {41, 5, 3, 3},    // desc_length, as text
    {15, 6, 25, 25},  // predesc
    {15, 8, 58, 90},  {15, 9, 58, 90},  {15, 10, 58, 90}, {15, 11, 58, 90}, {15, 12, 58, 90},
    {15, 14, 58, 90}, {15, 15, 58, 90}, {15, 16, 58, 90}, {15, 17, 58, 90}, {15, 18, 58, 90},
}};
// Where each field is clicked: its label and its bracketed window (two
// fields share rows 4 and 5, each with its own label).
constexpr std::array<FieldSpot, 17> Spots = [] {
    std::array<FieldSpot, 17> spots{};
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const Field& f = Fields[i];
        // Fields at column 41 share their row with a field at column 27, so their click area
        // starts at 32, past the left field's end at 29, while the others start at the label,
        // column 5; each area ends at column plus width.
        const bool right_half = f.column == 41;  // "Bytes :" and "Length:"
        spots[i] = {f.row, right_half ? 32 : 5, f.column + f.width};
    }
    return spots;
}();
// Field numbers from 8 on index Commands from 0.
constexpr int FirstCommandField = 8;
constexpr int DescLengthField = 6;

// The commands of fields 8 to 17: DOS first, then OS/2.
constexpr std::array<ShortString<90> FileType::*, 10> Commands = {
    &FileType::edit_dos, &FileType::view_dos, &FileType::expand_dos, &FileType::archive_dos,
    &FileType::comment_dos, &FileType::edit_os2, &FileType::view_os2, &FileType::expand_os2,
    &FileType::archive_os2, &FileType::comment_os2,
};

// The text of field f of a file type.
String255 FieldText(const FileType& t, int f)
{
    // Field numbers are 1 to 17, as the form loop keeps them; anything from 8 up is taken as a
    // command.
    switch (f) {
        case 1: return t.name;
        case 2: return t.extension;
        case 3: return t.recognition_offset;
        case 4: return t.recognition_bytes;
        case 5: return t.desc_offset;
        case DescLengthField: return IntToText(t.desc_length);
        case 7: return t.predesc;
        // Example: field 13 (row 14, under "Os2") gives index 5, edit_os2.
        default: return t.*Commands[static_cast<std::size_t>(f - FirstCommandField)];
    }
}

template <std::size_t N>
void EditText(ShortString<N>& value, const Field& field)
{
    // A command shows 58 bytes of a text of up to 90.
    EditLine(value, value, field.width, field.max_length, field.column, field.row, 3, 0, '.', false);
}

void EditField(FileType& t, int f)
{
    const Field& field = Fields[static_cast<std::size_t>(f - 1)];
    switch (f) {
        case 1: return EditText(t.name, field);
        case 2: return EditText(t.extension, field);
        case 3: return EditText(t.recognition_offset, field);
        case 4: return EditText(t.recognition_bytes, field);
        case 5: return EditText(t.desc_offset, field);
        case DescLengthField: {
            // Taken back however the field was left: not a number gives 0,
            // and the 16-bit value keeps its sign. A length read from kor.cfg
            // beyond 16 bits stays as it is while its text is not changed.
            const String255 shown = IntToText(t.desc_length);
            String255 number = shown;
            EditText(number, field);
            // The text is compared with what was shown so that an unchanged field leaves the
            // stored length alone; typing 65535 stores -1.
            if (!(number == shown)) t.desc_length = static_cast<std::int16_t>(TextToInt(number));
            return;
        }
        case 7: return EditText(t.predesc, field);
        default: return EditText(t.*Commands[static_cast<std::size_t>(f - FirstCommandField)], field);
    }
}

// The OS/2 commands show the help of the DOS commands above them.
int HelpNumber(int f) { return f <= 12 ? HelpBase + f : HelpBase - 5 + f; }

}  // namespace

void EditFileType(int k)
{
    DrawBox(3, 1, 76, 19, 0x3F, 0x0F, 3, "FileType Configuration");
    DrawShadow(3, 1, 76, 19);
    // The form edits a copy, stored back after the loop.
    FileType work = Settings.FileTypes[k];
    for (const Label& l : Labels) WriteAt(l.column, l.row, FormAttr, l.text);
    for (int f = 1; f <= static_cast<int>(Fields.size()); ++f) {
        const Field& field = Fields[static_cast<std::size_t>(f - 1)];
        const String255 text = FieldText(work, f);
        // Only the part that fits the field's window is drawn.
        WriteAt(field.column, field.row, FormAttr, text.View().substr(0, static_cast<std::size_t>(field.width)));
    }

    const FormFields clickable(Spots);
    // Editing starts at the name field and runs until CurrentField becomes LeaveForm or
    // F10Pressed.
    CurrentField = 1;
    FieldCount = static_cast<std::uint8_t>(Fields.size());
    while (CurrentField != LeaveForm && CurrentField != F10Pressed) {
        QuickHelp(HelpNumber(CurrentField));
        // EditLine, reached through EditField, moves CurrentField to the next field, so each pass
        // edits one field.
        EditField(work, CurrentField);
    }
    // Every way out keeps what was typed.
    Settings.FileTypes[k] = work;
}

// The browser adds, removes and renames through FileTypesList and opens EditFileType for an entry.
void EditFileTypes() { RunListBrowser(FileTypesList); }
