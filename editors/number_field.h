// A number field of a form: the number edited as its decimal text with the
// line editor, taken back only when the text is a number its setting can
// hold.
#pragma once

#include <cstdint>
#include <string_view>

struct NumberField {
    std::string_view label;  // as the sysop reads it on the form ("BBBS Reg.#")
    std::int32_t low, high;  // what the setting holds
    int width, max_length, column, row;
    std::uint8_t form_attr;  // the form's colours, for the field once left
};

// Edits the number in the field that has the focus and returns it. Text
// that is not a number from low to high (an empty field is 0) is refused
// where it was typed: the QuickHelp box says "LABEL takes LOW to HIGH", and
// the field keeps the focus, whatever key or click left it, with the text as
// typed. Esc on that text (untouched) puts back the number the field had and
// leaves the focus there; a second Esc leaves the form as usual.
std::int32_t EditNumber(std::int32_t value, const NumberField& field);
