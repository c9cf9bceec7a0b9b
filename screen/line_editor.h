// EditLine: edits one text field of a form in place, in a window of fixed
// width through which a text of up to 255 characters scrolls. It tells the
// form how the field was left through CurrentField.
#pragma once

#include <cstdint>

#include "screen/short_string.h"

// The field that has the focus, 1 to FieldCount; 0 when the form is to be
// left (Esc on an untouched field), 255 after F10 on an untouched field.
extern std::uint8_t CurrentField;
// The number of fields of the current form.
extern std::uint8_t FieldCount;

inline constexpr std::uint8_t LeaveForm = 0;
inline constexpr std::uint8_t F10Pressed = 255;

// Edits value in a field of width columns at column, row; the text never
// grows beyond max_length. Returns the edited text (or the given value after
// Esc).
String255 EditLineText(const String255& value, int width, int max_length, int column, int row,
                       int background, int foreground, char fill, bool upper_case);

// The forms' form of the call: result and value are usually the same field.
template <std::size_t N>
void EditLine(ShortString<N>& result, const ShortString<N>& value, int width, int max_length, int column,
              int row, int background, int foreground, char fill, bool upper_case)
{
    const int limit = max_length < static_cast<int>(N) ? max_length : static_cast<int>(N);
    result = EditLineText(String255(value), width, limit, column, row, background, foreground, fill,
                          upper_case);
}
