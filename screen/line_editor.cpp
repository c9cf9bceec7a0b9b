#include "screen/line_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/help_box.h"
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

    // Types one character at the cursor, as a key typed would.
    void Type(char key)
    {
        if (untouched) {
            text.Clear();
            first = 1;
            offset = 0;
            Fill();
            GotoXY(column, row);
            untouched = false;
        }
        const bool grows = insert || PastEnd();
        if (grows && Length() >= max_length) return;
        ++offset;
        if (offset > width) {
            ++first;
            offset = width;
        }
        // The character goes to the cursor's old position; past the end of the
        // text it is appended.
        const int pos = std::min(first + offset - 1, Length() + 1);
        if (insert) {
            text.Insert(static_cast<std::size_t>(pos), key);
            DrawText();
        } else {
            DrawText();
            if (pos > Length()) {
                text.Append(key);
            } else {
                text.Set(static_cast<std::size_t>(pos), key);
            }
            PutAt(pos - first, key);
        }
        Place();
    }

    // How many characters a paste may bring: while the value is untouched
    // it replaces the whole of it; in insert mode the room left; in
    // overwrite mode the places from the cursor to the field's capacity.
    int PasteRoom() const
    {
        if (untouched) return max_length;
        if (insert) return max_length - Length();
        const int pos = std::min(first + offset, Length() + 1);
        return max_length - (pos - 1);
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

bool ControlChar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

// What the QuickHelp box says when a paste is not typed; empty when it may
// be typed. characters: the paste's characters without its control ones.
std::string PasteRefusal(const PasteText& paste, std::size_t characters, int room, int max_length)
{
    if (paste.untypable > 0)
        return "Paste not typed: " + std::to_string(paste.untypable) +
               (paste.untypable == 1 ? " character in it is" : " characters in it are") +
               " not in the PC character set.";
    if (characters <= static_cast<std::size_t>(room)) return {};
    std::string text = "Paste of " + std::to_string(characters) + " characters not typed: ";
    if (characters > static_cast<std::size_t>(max_length))
        return text + "this field takes " + std::to_string(max_length) + ".";
    return text + "room for " + std::to_string(std::max(room, 0)) + " more." + HelpLineSeparator +
           "The field takes " + std::to_string(max_length) + "; Ctrl+Y empties it.";
}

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

// Keys typed ahead of a cursor key are thrown away; the last byte read
// (the given one when nothing was waiting) is returned.
template <typename Read>
unsigned char DropWaiting(unsigned char last, Read read)
{
    while (KeyPressed()) last = static_cast<unsigned char>(read());
    return last;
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

    // A message in the QuickHelp box stays until the next key, which puts
    // back what it covered.
    std::optional<CellBuffer> covered;
    const auto read = [upper_case, &covered]() {
        const char c = static_cast<char>(ReadKey());
        if (covered) {
            ScreenCells() = *covered;
            covered.reset();
        }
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
                // The wheel moves the focus as Up and Down, but stops at the
                // form's first and last field.
                const bool in_form = FieldCount > 0 && CurrentField >= 1 && CurrentField <= FieldCount;
                const int wheel = in_form ? FormWheelKey(LastMouse()) : 0;
                const bool moves = wheel != 0;
                if (moves || f.Click(LastMouse())) {
                    if (moves) {
                        if (f.untouched) f.DrawText();  // as on Down: the selection goes
                        CurrentField = static_cast<std::uint8_t>(wheel == KeyCode::Up ? CurrentField - 1
                                                                                      : CurrentField + 1);
                    }
                    HideCursor();
                    return f.text;
                }
                continue;
            }
            if (scan == Scan::Paste) {
                // A paste is text: its control characters are not typed, and
                // one that does not fit is not typed at all (a path cut to
                // fit names no file), and the QuickHelp box tells why.
                const PasteText& paste = LastPaste();
                std::string chars;
                for (const char c : paste.text)
                    if (!ControlChar(c)) chars.push_back(upper_case ? UpperAscii(c) : c);
                const std::size_t characters = chars.size() + paste.left_out;
                const std::string refusal = PasteRefusal(paste, characters, f.PasteRoom(), f.max_length);
                if (!refusal.empty()) {
                    covered = ScreenCells();
                    QuickHelpText(refusal);
                } else {
                    for (const char c : chars) f.Type(c);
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
                    DropWaiting(scan, read);
                    HideCursor();
                    return f.text;
                case 0x48:  // Up
                    MoveUp();
                    DropWaiting(scan, read);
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
            const unsigned char last = DropWaiting(scan, read);
            if (last == 13 || last == 27) return finish_enter();
            continue;
        }

        // Other control characters have no meaning here and are not typed:
        // a value never holds a Tab or a Ctrl+letter.
        if (k < 0x20) continue;

        // Any other byte is typed into the text.
        f.Type(key);
    }
}
