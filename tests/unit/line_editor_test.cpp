#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "test_support.h"

namespace {

constexpr int Col = 20;
constexpr int Row = 10;

struct Outcome {
    std::string text;
    int field;
    int cursor;       // cursor column relative to the field's first column
    std::string cells; // the field's columns as shown, plus the column after it
};

// Edits value in a field at (20, 10) with one key typed per wait, starting
// in field 5 of a ten-field form.
Outcome Edit(const std::string& value, int width, int max_length, std::vector<int> keys)
{
    HeadlessScreen screen;
    WriteAt(Col + width, Row, 0x30, "]");
    TypistHost typist(std::move(keys));
    InstallHost(&typist);
    CurrentField = 5;
    FieldCount = 10;
    const String255 result = EditLineText(value, width, max_length, Col, Row, 3, 0, '.', false);
    EXPECT_FALSE(CursorShown()) << "every exit hides the cursor";
    return {result.Str(), CurrentField, WhereX() - Col, ScreenText(Row, Col, Col + width)};
}


using K = KeyScript;
constexpr int Enter = KeyCode::Enter, Esc = KeyCode::Esc, Up = KeyCode::Up, Down = KeyCode::Down,
              Left = KeyCode::Left, Right = KeyCode::Right, Home = KeyCode::Home, End = KeyCode::End,
              Ins = KeyCode::Ins, Del = KeyCode::Del, F10 = KeyCode::F10, BkSp = 8, CtrlY = 25;

}  // namespace

TEST(EditLine, HowTheFieldIsLeft)
{
    struct Case {
        const char* name;
        K keys;
        std::string text;
        int field;
    };
    const Case cases[] = {
        {"Enter at once", {Enter}, "abc", 5},
        {"Down", {Down}, "abc", 6},
        {"Up", {Up}, "abc", 4},
        {"Esc untouched leaves the form", {Esc}, "abc", 0},
        {"Esc after typing undoes", {'x', 'y', Esc}, "abc", 5},
        {"Esc after a move undoes nothing but keeps the field", {Right, Esc}, "abc", 5},
        {"F10 untouched", {F10}, "abc", 255},
        {"F10 after Home is ignored", {Home, F10, Enter}, "abc", 5},
        {"an unknown extended key keeps it untouched", {KeyCode::PgDn, Esc}, "abc", 0},
    };
    for (const Case& c : cases) {
        const Outcome o = Edit("abc", 10, 20, c.keys);
        EXPECT_EQ(o.text, c.text) << c.name;
        EXPECT_EQ(o.field, c.field) << c.name;
    }
}

TEST(EditLine, UpAndDownWrapAtTheEndsOfTheForm)
{
    HeadlessScreen screen;
    FieldCount = 10;
    for (const auto& [start, key, expected] : {std::tuple{1, Up, 10}, std::tuple{10, Down, 1},
                                               std::tuple{0, Up, 10}, std::tuple{12, Down, 1}}) {
        TypistHost typist({key});
        InstallHost(&typist);
        CurrentField = static_cast<std::uint8_t>(start);
        (void)EditLineText("v", 5, 5, Col, Row, 3, 0, '.', false);
        EXPECT_EQ(CurrentField, expected) << start;
    }
}

TEST(EditLine, EditingKeys)
{
    struct Case {
        const char* name;
        std::string value;
        int width, max;
        K keys;
        std::string text;
        int cursor;
        std::string cells;
    };
    const Case cases[] = {
        {"first typed key replaces the value", "abc", 10, 20, {'x', Enter}, "x", 1, "x.........]"},
        {"Right first goes to the third column", "abc", 10, 20, {Right, Enter}, "abc", 2, "abc.......]"},
        {"Backspace first empties the field", "abc", 10, 20, {BkSp, Enter}, "", 0, "..........]"},
        {"Left, Home, typing inserts", "abc", 10, 20, {Home, 'X', Enter}, "Xabc", 1, "Xabc......]"},
        {"End then Backspace", "abcdef", 10, 20, {End, BkSp, Enter}, "abcde", 5, "abcde.....]"},
        {"Delete under the cursor", "abcdef", 10, 20, {Home, Del, Del, Enter}, "cdef", 0, "cdef......]"},
        {"Delete past the end does nothing", "abc", 10, 20, {End, Del, Enter}, "abc", 3, "abc.......]"},
        {"Ctrl+Y empties, typing starts at the first column", "abc", 10, 20, {Right, CtrlY, 'q', Enter}, "q", 1,
         "q.........]"},
        {"overwrite replaces", "abcd", 10, 20, {Home, Ins, 'X', 'Y', Enter}, "XYcd", 2, "XYcd......]"},
        {"five digits: insert mode full", "12345", 5, 5, {Home, '9', Enter}, "12345", 0, "12345]"},
        {"five digits: overwrite, sixth ignored", "12345", 5, 5, Chars("") + K{Home, Ins} + Chars("987654") + K{Enter},
         "98765", 5, "98765]"},
        {"maximum length stops typing", "", 10, 3, Chars("abcdef") + K{Enter}, "abc", 3, "abc.......]"},
        {"value longer than the width shows its start", std::string(30, 'v') + "w", 10, 255, {Enter},
         std::string(30, 'v') + "w", 10, "vvvvvvvvvv]"},
        {"Left at the start does nothing", "ab", 10, 20, {Home, Left, Left, 'z', Enter}, "zab", 1, "zab.......]"},
        // Right, Ins or Del as the first key on an empty field leave the cursor past the end: a
        // character typed there is appended.
        {"Ins first on an empty field, then typing", "", 10, 20, {Ins, 'a', 'b', Enter}, "ab", 3, "ab........]"},
        {"Del first on an empty field, then typing", "", 10, 20, {Del, 'a', Enter}, "a", 2, "a.........]"},
    };
    for (const Case& c : cases) {
        const Outcome o = Edit(c.value, c.width, c.max, c.keys);
        EXPECT_EQ(o.text, c.text) << c.name;
        EXPECT_EQ(o.cursor, c.cursor) << c.name;
        EXPECT_EQ(o.cells, c.cells) << c.name;
    }
}

TEST(EditLine, SixtyCharactersScrollAFortySixColumnField)
{
    std::string typed;
    for (int i = 0; i < 60; ++i) typed += static_cast<char>('A' + i % 26);
    const Outcome o = Edit("", 46, 255, Chars(typed) + K{Enter});
    EXPECT_EQ(o.text, typed);
    EXPECT_EQ(o.cursor, 46);  // just right of the field, never further
    EXPECT_EQ(o.cells, typed.substr(14) + "]");
}

TEST(EditLine, EndOnASixtyCharacterText)
{
    std::string value;
    for (int i = 0; i < 60; ++i) value += static_cast<char>('a' + i % 26);
    const Outcome o = Edit(value, 46, 255, {End, Enter});
    EXPECT_EQ(o.text, value);
    EXPECT_EQ(o.cursor, 45);
    EXPECT_EQ(o.cells, value.substr(15) + " ]");  // characters 16 to 60 and a space
}

TEST(EditLine, CtrlYInAScrolledField)
{
    const Outcome o = Edit(std::string(60, 'x'), 46, 255, {End, CtrlY, 'n', Enter});
    EXPECT_EQ(o.text, "n");
    EXPECT_EQ(o.cells, "n" + std::string(45, '.') + "]");
}

TEST(EditLine, BackspaceJumpsTheWindowBackFourCharacters)
{
    std::string value;
    for (int i = 0; i < 30; ++i) value += static_cast<char>('a' + i % 26);
    // End shows characters 22 to 30 in a ten-column field: first 22, offset 9.
    K keys{End};
    for (int i = 0; i < 9; ++i) keys.push_back(Left);  // offset 0, first 22
    keys.push_back(Left);                              // first 21
    keys.push_back(BkSp);                              // deletes 20; first 17, offset 3
    keys.push_back(Enter);
    const Outcome o = Edit(value, 10, 255, keys);
    EXPECT_EQ(o.text, value.substr(0, 19) + value.substr(20));
    EXPECT_EQ(o.cursor, 3);
    EXPECT_EQ(o.cells, o.text.substr(16, 10) + "]");
}

TEST(EditLine, DeleteNeverWritesOutsideTheField)
{
    // The text exactly fills the field after Delete: no fill character
    // over the closing bracket.
    const Outcome o = Edit("abcdef", 5, 20, {Home, Del, Enter});
    EXPECT_EQ(o.text, "bcdef");
    EXPECT_EQ(o.cells, "bcdef]");
}

TEST(EditLine, SelectedValueAndColours)
{
    HeadlessScreen screen;
    StepHost host({[] {
        EXPECT_TRUE(AttrsAre(Row, Col, Col + 2, 0x03));   // the value in reverse colours
        EXPECT_TRUE(AttrsAre(Row, Col + 3, Col + 9, 0x30)); // fill characters in the field colours
        EXPECT_EQ(ScreenText(Row, Col, Col + 9), "abc.......");
        EXPECT_TRUE(CursorShown());
        PushKeyCode(KeyCode::Right);
    }, [] {
        EXPECT_TRUE(AttrsAre(Row, Col, Col + 9, 0x30));  // the selection went away
        EXPECT_EQ(WhereX(), Col + 2);
        PushKeyCode(KeyCode::Enter);
    }});
    InstallHost(&host);
    CurrentField = 1;
    FieldCount = 1;
    EXPECT_EQ(EditLineText("abc", 10, 20, Col, Row, 3, 0, '.', false).Str(), "abc");
    EXPECT_EQ(TextAttr() & 0x70, 0);  // Enter sets the background back to black
}

TEST(EditLine, KeysTypedAheadOfAnExtendedKeyAreThrownAway)
{
    HeadlessScreen screen;
    CurrentField = 1;
    FieldCount = 3;
    StepHost host({[] {
        EXPECT_EQ(QueuedKeys(), 0u);  // x, y and z are gone
        PushKeyCode(KeyCode::Enter);
    }});
    InstallHost(&host);
    HeadlessScreen::Keys({KeyCode::End, 'x', 'y', 'z'});
    EXPECT_EQ(EditLineText("abc", 10, 20, Col, Row, 3, 0, '.', false).Str(), "abc");

    // An Enter among them still ends the field, the text kept.
    HeadlessScreen::Keys({KeyCode::Home, 'x', KeyCode::Enter});
    EXPECT_EQ(EditLineText("abc", 10, 20, Col, Row, 3, 0, '.', false).Str(), "abc");
    EXPECT_EQ(CurrentField, 1);
}

TEST(EditLine, FieldOfCapacityCutsToItsCapacity)
{
    HeadlessScreen screen;
    ShortString<3> ext("ZI");
    TypistHost typist(Chars("arjx") + K{Enter});
    InstallHost(&typist);
    EditLine(ext, ext, 3, 255, Col, Row, 3, 0, '.', false);
    EXPECT_EQ(ext.Str(), "arj");
}

namespace {

KeyPress PasteKey(std::string text, std::uint32_t left_out = 0, std::uint32_t untypable = 0)
{
    KeyPress k{0, Scan::Paste};
    k.paste.text = std::move(text);
    k.paste.left_out = left_out;
    k.paste.untypable = untypable;
    return k;
}

KeyPress Code(int code) { return KeyFromCode(code); }

}  // namespace

// A paste is text: its control characters are not typed and move nothing;
// one that does not fit the room left is not typed at all, and the QuickHelp
// box says why until the next key, which brings the field's help back.
TEST(EditLine, PasteIsTextAndOnlyWhenItFits)
{
    struct Case {
        const char* name;
        std::string value;
        int max_length;
        std::vector<KeyPress> keys;  // the last one ends the field
        std::string text;
        std::string said;            // line 1 of the help box after the last paste
        std::string said2 = {};      // line 2
    };
    const std::string help = "The field's own help";
    const Case cases[] = {
        {"replaces the selected value; Tab moves nothing", "abc", 50,
         {PasteKey("c:\\new\tXYZ"), Code(KeyCode::Enter)}, "c:\\newXYZ", help},
        {"a line break is no Enter", "abc", 50, {PasteKey("c:\\temp\r\n"), Code('x'), Code(KeyCode::Enter)},
         "c:\\tempx", help},
        {"inserted at the cursor", "abcdef", 10, {Code(KeyCode::Home), Code(KeyCode::Right), PasteKey("1234"),
         Code(KeyCode::Enter)}, "a1234bcdef", help},
        {"overwrites from the cursor", "abcdef", 8, {Code(KeyCode::Home), Code(KeyCode::Ins), PasteKey("XYZ\x1b"),
         Code(KeyCode::Enter)}, "XYZdef", help},
        {"only control characters: nothing", "abc", 50, {PasteKey("\r\n\t\x1b\x7f"), Code(KeyCode::Enter)}, "abc", help},
        {"longer than the field", "abc", 10, {PasteKey("c:\\0123456789"), Code(KeyCode::Enter)}, "abc",
         "Paste of 13 characters not typed: this field takes 10."},
        {"longer than the room left", "abcdef", 10, {Code(KeyCode::End), PasteKey("12345"), Code(KeyCode::Enter)},
         "abcdef", "Paste of 5 characters not typed: room for 4 more.", "The field takes 10; Ctrl+Y empties it."},
        {"fills the room left exactly", "abcdef", 10, {Code(KeyCode::End), PasteKey("1\t2\r34"), Code(KeyCode::Enter)},
         "abcdef1234", help},
        {"overwrite past the capacity", "abcdef", 8, {Code(KeyCode::End), Code(KeyCode::Left), Code(KeyCode::Ins),
         PasteKey("XYZW"), Code(KeyCode::Enter)}, "abcdef", "Paste of 4 characters not typed: room for 3 more."},
        {"its left-out part counts", "", 255, {PasteKey(std::string(1024, 'x'), 976), Code(KeyCode::Enter)}, "",
         "Paste of 2000 characters not typed: this field takes 255."},
        {"characters without a CP437 form", "abc", 50, {PasteKey("caf", 0, 1), Code(KeyCode::Enter)}, "abc",
         "Paste not typed: 1 character in it is not in the PC character set."},
        {"a refused paste, then one that fits", "abc", 5, {PasteKey("123456"), PasteKey("12345"),
         Code(KeyCode::Enter)}, "12345", help},
    };
    for (const Case& c : cases) {
        HeadlessScreen screen;
        QuickHelpText(help);
        std::string said, said2;
        std::vector<std::function<void()>> steps;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            steps.push_back([&, i] {
                if (i > 0 && IsPaste(c.keys[i - 1])) {
                    said = ScreenText(21, 6, 75);
                    said2 = ScreenText(22, 6, 75);
                }
                PushKey(c.keys[i]);
            });
        }
        StepHost host(std::move(steps));
        InstallHost(&host);
        CurrentField = 5;
        FieldCount = 10;
        const std::string text = EditLineText(c.value, 20, c.max_length, Col, Row, 3, 0, '.', false).Str();
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(CurrentField, 5) << c.name;
        EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.name;
        EXPECT_EQ(said.find_last_not_of(' ') + 1, c.said.size()) << c.name << ": " << said;
        EXPECT_EQ(said2.substr(0, c.said2.size()), c.said2) << c.name;
        EXPECT_EQ(ScreenText(21, 6, 6 + static_cast<int>(help.size()) - 1), help) << c.name << ": the help is back";
    }
}

// Keys typed ahead of Down, Up (and Tab, which is Down) are thrown away as
// after the other cursor keys: the rest of a paste that came as keys never
// reaches the next field.
TEST(EditLine, KeysTypedAheadOfDownOrUpAreThrownAway)
{
    for (const int key : {KeyCode::Down, KeyCode::Up}) {
        HeadlessScreen screen;
        CurrentField = 2;
        FieldCount = 3;
        HeadlessScreen::Keys({'c', key, 'X', 'Y', 'Z', KeyCode::Enter});
        EXPECT_EQ(EditLineText("abc", 10, 20, Col, Row, 3, 0, '.', false).Str(), "c");
        EXPECT_EQ(QueuedKeys(), 0u) << key;
        EXPECT_EQ(CurrentField, key == KeyCode::Down ? 3 : 1);
    }
}

// The wheel moves the focus as Up and Down do, but stops at the first and
// last field; in a one-field box it does nothing.
TEST(EditLine, WheelMovesTheFocusWithoutWrapping)
{
    const auto wheel = [](MouseButton b) {
        KeyPress k{0, Scan::Mouse};
        k.mouse.button = b;
        k.mouse.column = 40;
        k.mouse.row = 12;
        return k;
    };
    struct Case {
        int field, count;
        MouseButton button;
        int after;  // CurrentField; 0: the field was not left by the wheel
    };
    const Case cases[] = {
        {5, 10, MouseButton::WheelDown, 6}, {5, 10, MouseButton::WheelUp, 4},
        {10, 10, MouseButton::WheelDown, 0}, {1, 10, MouseButton::WheelUp, 0},
        {3, 0, MouseButton::WheelUp, 0},  // a one-field box, whatever the focus says
    };
    for (const Case& c : cases) {
        HeadlessScreen screen;
        CurrentField = static_cast<std::uint8_t>(c.field);
        FieldCount = static_cast<std::uint8_t>(c.count);
        StepHost host({[&] { PushKey(wheel(c.button)); }, [] { PushKeyCode(KeyCode::Enter); }});
        InstallHost(&host);
        (void)EditLineText("abc", 10, 20, Col, Row, 3, 0, '.', false);
        EXPECT_EQ(CurrentField, c.after != 0 ? c.after : c.field) << c.field << " of " << c.count;
        if (c.after != 0) {
            EXPECT_EQ(QueuedKeys(), 0u);
        }
    }
}
