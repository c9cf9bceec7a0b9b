#include "screen/line_editor.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/mouse_keys.h"
#include "screen/primitives.h"

std::uint8_t CurrentField = 0;
std::uint8_t FieldCount = 0;

namespace {

// One call of the editor: the text, the window over it and the cursor.
struct FieldEdit {
    String255 text;
    int width;
    int max_length;
    int column;
    int row;
    int background;
    int foreground;
    char fill;
    int first = 1;   // text position shown in the field's first column
    int offset = 1;  // cursor column within the field; the cursor is on text position first + offset
    bool untouched = true;
    bool insert = true;

    int Length() const { return static_cast<int>(text.Length()); }
    bool PastEnd() const { return first + offset > Length(); }

    void Place() const { GotoXY(column + offset, row); }

    void Fill() const
    {
        GotoXY(column, row);
        ConsoleWrite(std::string(static_cast<std::size_t>(width), fill));
    }

    // Writes the text from position first into the field, at most width
    // characters; the cursor is left after them.
    void DrawText() const
    {
        GotoXY(column, row);
        if (first <= Length()) {
            const auto count = std::min(width, Length() - first + 1);
            ConsoleWrite(text.View().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)));
        }
    }

    // The text from position first, then fill characters to the field's end.
    void Redraw() const
    {
        DrawText();
        const int shown = std::clamp(Length() - first + 1, 0, width);
        if (shown < width) ConsoleWrite(std::string(static_cast<std::size_t>(width - shown), fill));
    }

    // A click: inside the field the cursor goes to the character clicked
    // (just past the end of the text when the click is beyond it), as Home
    // and Right would put it; on another field of the form the focus moves
    // there, as Up and Down would one field at a time, the text kept (true:
    // the call ends). Nothing else, so a click that changes nothing draws
    // nothing.
    bool Click(const MouseReport& m)
    {
        if (ClickedIn(m, column, row, column + width - 1, row)) {
            if (untouched) DrawText();  // the selection goes, as on Home
            untouched = false;
            offset = std::clamp(std::min(m.column - column, Length() - first + 1), 0, width - 1);
            Place();
            return false;
        }
        const int target = ClickedField(m);
        if (target == 0 || target == CurrentField || target > FieldCount) return false;
        if (untouched) DrawText();  // as on Down: the selection goes
        CurrentField = static_cast<std::uint8_t>(target);
        return true;
    }

    // Writes one character in the field's column c (0-based), never outside
    // the field.
    void PutAt(int c, char ch) const
    {
        if (c < 0 || c >= width) return;
        GotoXY(column + c, row);
        ConsoleWrite(std::string_view(&ch, 1));
    }
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

void MoveDown()
{
    if (CurrentField >= FieldCount) {
        CurrentField = 1;
    } else {
        ++CurrentField;
    }
}

void MoveUp()
{
    if (CurrentField <= 1) {
        CurrentField = FieldCount;
    } else {
        --CurrentField;
    }
}

}  // namespace

String255 EditLineText(const String255& value, int width, int max_length, int column, int row, int background,
                       int foreground, char fill, bool upper_case)
{
    FieldEdit f{value, width, std::min(max_length, 255), column, row, background, foreground, fill};
    const String255 saved = value;
    ShowCursor();

    TextBackground(background);
    TextColor(foreground);
    f.Fill();
    // The value shows selected, in reverse colours, until the first key.
    GotoXY(column, row);
    TextBackground(foreground);
    TextColor(background);
    ConsoleWrite(value.View().substr(0, static_cast<std::size_t>(width)));
    TextBackground(background);
    TextColor(foreground);

    const auto read = [upper_case]() {
        const char c = static_cast<char>(ReadKey());
        return upper_case ? UpperAscii(c) : c;
    };
    const auto finish_enter = [&f]() {
        HideCursor();
        TextBackground(0);
        return f.text;
    };

    for (;;) {
        const char key = read();
        const auto k = static_cast<unsigned char>(key);
        if (k == 13) return finish_enter();
        if (k == 27) {
            if (f.untouched) CurrentField = LeaveForm;
            HideCursor();
            return saved;
        }
        if (k == 25) {  // Ctrl+Y
            f.text.Clear();
            f.Fill();
            f.untouched = false;
            f.first = 1;
            f.offset = 0;
            f.Place();
            continue;
        }
        if (k == 8) {  // Backspace
            if (f.offset < 1 && f.first <= 1) continue;
            if (f.untouched) {
                f.untouched = false;
                f.text.Clear();
                f.Fill();
            }
            f.text.Delete(static_cast<std::size_t>(f.first + f.offset - 1));
            if (f.offset >= 2) {
                --f.offset;
            } else if (f.first > 5) {
                f.first -= 4;
                f.offset += 3;
            } else {
                f.offset = f.offset + f.first - 2;
                f.first = 1;
            }
            f.Redraw();
            f.Place();
            continue;
        }
        if (k == 0) {  // an extended key: its scan code follows
            const auto scan = static_cast<unsigned char>(read());
            if (scan == Scan::Mouse) {
                if (f.Click(LastMouse())) {
                    HideCursor();
                    return f.text;
                }
                continue;
            }
            if (f.untouched) {
                f.DrawText();
                f.Place();
            }
            switch (scan) {
                case 0x4D:  // Right
                    f.untouched = false;
                    if (f.PastEnd()) break;
                    ++f.offset;
                    if (f.offset >= f.width) {
                        f.offset = f.width - 1;
                        ++f.first;
                    }
                    f.DrawText();
                    if (f.offset == f.width - 1 && f.PastEnd()) f.PutAt(f.offset, ' ');
                    f.Place();
                    break;
                case 0x4B:  // Left
                    f.untouched = false;
                    if (f.offset < 1 && f.first <= 1) break;
                    if (f.offset >= 1) {
                        --f.offset;
                    } else {
                        --f.first;
                    }
                    f.DrawText();
                    f.Place();
                    break;
                case 0x47:  // Home
                    f.untouched = false;
                    f.first = 1;
                    f.offset = 0;
                    f.DrawText();
                    f.Place();
                    break;
                case 0x4F:  // End
                    f.untouched = false;
                    if (f.Length() < f.width) {
                        f.first = 1;
                        f.offset = f.Length();
                        f.DrawText();
                    } else {
                        f.first = f.Length() - f.width + 2;
                        f.offset = f.width - 1;
                        f.DrawText();
                        f.PutAt(f.width - 1, ' ');
                    }
                    f.Place();
                    break;
                case 0x53:  // Delete
                    f.untouched = false;
                    if (f.PastEnd()) break;
                    f.text.Delete(static_cast<std::size_t>(f.first + f.offset));
                    f.DrawText();
                    if (f.first + f.width - 1 >= f.Length()) f.PutAt(f.Length() - f.first + 1, f.fill);
                    f.Place();
                    break;
                case 0x52:  // Insert
                    f.untouched = false;
                    f.insert = !f.insert;
                    break;
                case 0x50:  // Down
                    MoveDown();
                    HideCursor();
                    return f.text;
                case 0x48:  // Up
                    MoveUp();
                    HideCursor();
                    return f.text;
                case 0x44:  // F10
                    if (f.untouched) {
                        CurrentField = F10Pressed;
                        HideCursor();
                        return f.text;
                    }
                    break;
                default: break;
            }
            // Keys typed ahead of an extended key are thrown away; an Enter or
            // Esc among the last of them still ends the field.
            unsigned char last = scan;
            while (KeyPressed()) last = static_cast<unsigned char>(read());
            if (last == 13 || last == 27) return finish_enter();
            continue;
        }

        // Other control characters have no meaning here and are not typed:
        // a value never holds a Tab or a Ctrl+letter.
        if (k < 0x20) continue;

        // Any other byte is typed into the text.
        if (f.untouched) {
            f.text.Clear();
            f.first = 1;
            f.offset = 0;
            f.Fill();
            GotoXY(column, row);
            f.untouched = false;
        }
        const bool grows = f.insert || f.PastEnd();
        if (grows && f.Length() >= f.max_length) continue;
        ++f.offset;
        if (f.offset > f.width) {
            ++f.first;
            f.offset = f.width;
        }
        // The character goes to the cursor's old position; past the end of the
        // text it is appended.
        const int pos = std::min(f.first + f.offset - 1, f.Length() + 1);
        if (f.insert) {
            f.text.Insert(static_cast<std::size_t>(pos), key);
            f.DrawText();
        } else {
            f.DrawText();
            if (pos > f.Length()) {
                f.text.Append(key);
            } else {
                f.text.Set(static_cast<std::size_t>(pos), key);
            }
            f.PutAt(pos - f.first, key);
        }
        f.Place();
    }
}
