/*
 * Edits a number as its decimal text and returns it only once the text is a number from low to
 * high. Otherwise the refusal goes to QuickHelp, the focus is put back and the line is edited
 * again; Esc on a refused text returns the old value.
 */
#include "editors/number_field.h"

#include <string>

#include "config/text_routines.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/primitives.h"

namespace {

// Whether the text is a number the field takes, and which.
bool Takes(const NumberField& field, const String255& text, std::int32_t& number)
{
    // Blank text counts as 0, taken only where the range holds 0, as 0 to 65535 does.
    if (TrimSpaces(text.View()).empty()) {
        number = 0;
        return field.low <= 0 && 0 <= field.high;
    }
    return ReadNumberView(text.View(), number) && number >= field.low && number <= field.high;
}

void ShowLeft(const NumberField& field, const String255& text)
{
    std::string shown(text.View().substr(0, static_cast<std::size_t>(field.width)));
    shown.resize(static_cast<std::size_t>(field.width), '.');
    WriteAt(field.column, field.row, field.form_attr, shown);
}

}  // namespace

std::int32_t EditNumber(std::int32_t value, const NumberField& field)
{
    // Kept because leaving the line moves CurrentField; setting it back keeps the focus on the
    // refused field.
    const std::uint8_t here = CurrentField;
    const String255 had = IntToText(value);
    String255 text = had;
    bool refused = false;
    for (;;) {
        EditLine(text, text, field.width, field.max_length, field.column, field.row, 3, 0, '.', false);
        std::int32_t number = 0;
        if (Takes(field, text, number)) return number;
        // Only after a refusal: on the first pass, Esc with a bad text just gets it refused.
        if (refused && CurrentField == LeaveForm) {
            // Esc on the refused text as it was shown: the old number back.
            CurrentField = here;
            ShowLeft(field, had);
            return value;
        }
        refused = true;
        CurrentField = here;
        const std::string range = std::to_string(field.low) + " to " + std::to_string(field.high);
        QuickHelpText(std::string(field.label) + " takes " + range + ", not " + std::string(text.View()) + "." +
                      HelpLineSeparator + "Type a number from " + range + ", or Esc to put back " +
                      std::string(had.View()) + ".");
    }
}
