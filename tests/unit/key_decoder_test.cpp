#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Readable failures: "{ch 0x00 scan 72}".
static void PrintTo(const KeyPress& k, std::ostream* os)
{
    *os << "{ch 0x" << std::hex << int{k.ch} << std::dec << " scan " << int{k.scan};
    if (IsPaste(k))
        *os << " paste " << testing::PrintToString(k.paste.text) << " left out " << k.paste.left_out
            << " untypable " << k.paste.untypable;
    if (IsMouse(k))
        *os << " button " << static_cast<int>(k.mouse.button) << (k.mouse.release ? " released" : "")
            << (k.mouse.motion ? " moved" : "") << " at " << k.mouse.column << "," << k.mouse.row;
    *os << "}";
}

namespace {

using Keys = std::vector<KeyPress>;

KeyPress Ch(std::uint8_t c) { return {c, 0}; }
KeyPress Ext(std::uint8_t scan) { return {0, scan}; }
const KeyPress Enter{13, Scan::Enter};
const KeyPress Esc{27, Scan::Esc};
const KeyPress Backspace{8, Scan::Backspace};
const KeyPress Down = Ext(Scan::Down);
const KeyPress Up = Ext(Scan::Up);
const KeyPress Ins = Ext(Scan::Ins);

// A mouse key: the report at the terminal's column and row.
KeyPress Mouse(MouseButton button, std::uint16_t column, std::uint16_t row, bool release = false,
               bool motion = false)
{
    return {0, Scan::Mouse, {button, release, motion, column, row}};
}
constexpr MouseButton Left = MouseButton::Left;

// A paste key: its CP437 text, the characters past what is kept, those with
// no CP437 form.
KeyPress Paste(std::string text, std::uint32_t left_out = 0, std::uint32_t untypable = 0)
{
    KeyPress k{0, Scan::Paste};
    k.paste.text = std::move(text);
    k.paste.left_out = left_out;
    k.paste.untypable = untypable;
    return k;
}

Keys Decode(std::string_view bytes, bool utf8 = true)
{
    KeyDecoder d(utf8);
    Keys out;
    d.Feed(bytes, out);
    EXPECT_FALSE(d.Pending()) << "bytes held after a complete input";
    return out;
}

struct Case {
    std::string bytes;
    Keys keys;
};

// Complete inputs: nothing is left pending after them.
const std::vector<Case>& Utf8Cases()
{
    static const std::vector<Case> cases = {
        // ordinary keys
        {"a", {Ch('a')}},
        {"Az~ ", {Ch('A'), Ch('z'), Ch('~'), Ch(' ')}},
        {"\r", {Enter}},
        {"\n", {Enter}},
        {"\r\n", {Enter}},
        {"\r\r", {Enter, Enter}},
        {"\n\r", {Enter, Enter}},
        {"\r\n\n", {Enter, Enter}},
        {"a\r\nb", {Ch('a'), Enter, Ch('b')}},
        {"\x7f", {Backspace}},
        {"\b", {Backspace}},
        // Tab and Shift+Tab move as Down and Up; Ctrl+V is Insert
        {"\t", {Down}},
        {"\x16", {Ins}},
        {"a\tb\x16", {Ch('a'), Down, Ch('b'), Ins}},
        {"\x19", {Ch(25)}},
        {"\x01\x1f", {Ch(1), Ch(31)}},
        {std::string("\0x\0", 3), {Ch('x')}},
        // cursor block: normal and application mode
        {"\x1b[A", {Ext(Scan::Up)}},
        {"\x1b[B", {Ext(Scan::Down)}},
        {"\x1b[C", {Ext(Scan::Right)}},
        {"\x1b[D", {Ext(Scan::Left)}},
        {"\x1bOA", {Ext(Scan::Up)}},
        {"\x1bOB", {Ext(Scan::Down)}},
        {"\x1bOC", {Ext(Scan::Right)}},
        {"\x1bOD", {Ext(Scan::Left)}},
        {"\x1b[H", {Ext(Scan::Home)}},
        {"\x1b[F", {Ext(Scan::End)}},
        {"\x1bOH", {Ext(Scan::Home)}},
        {"\x1bOF", {Ext(Scan::End)}},
        // VT220 editing keys (tmux, screen, PuTTY, Linux console)
        {"\x1b[1~", {Ext(Scan::Home)}},
        {"\x1b[7~", {Ext(Scan::Home)}},
        {"\x1b[4~", {Ext(Scan::End)}},
        {"\x1b[8~", {Ext(Scan::End)}},
        {"\x1b[2~", {Ext(Scan::Ins)}},
        {"\x1b[3~", {Ext(Scan::Del)}},
        {"\x1b[5~", {Ext(Scan::PgUp)}},
        {"\x1b[6~", {Ext(Scan::PgDn)}},
        // keypad 5 has no key
        {"\x1b[E", {}},
        {"\x1bOE", {}},
        {"\x1b[G", {}},
        // function keys
        {"\x1bOP", {Ext(Scan::F1)}},
        {"\x1bOQ", {Ext(Scan::F2)}},
        {"\x1bOR", {Ext(Scan::F3)}},
        {"\x1bOS", {Ext(Scan::F4)}},
        {"\x1b[11~", {Ext(Scan::F1)}},
        {"\x1b[12~", {Ext(Scan::F2)}},
        {"\x1b[13~", {Ext(Scan::F3)}},
        {"\x1b[14~", {Ext(Scan::F4)}},
        {"\x1b[[A", {Ext(Scan::F1)}},
        {"\x1b[[B", {Ext(Scan::F2)}},
        {"\x1b[[C", {Ext(Scan::F3)}},
        {"\x1b[[D", {Ext(Scan::F4)}},
        {"\x1b[[E", {Ext(Scan::F5)}},
        {"\x1b[15~", {Ext(Scan::F5)}},
        {"\x1b[17~", {Ext(Scan::F6)}},
        {"\x1b[18~", {Ext(Scan::F7)}},
        {"\x1b[19~", {Ext(Scan::F8)}},
        {"\x1b[20~", {Ext(Scan::F9)}},
        {"\x1b[21~", {Ext(Scan::F10)}},
        {"\x1b[23~", {Ext(Scan::F11)}},
        {"\x1b[24~", {Ext(Scan::F12)}},
        {"\x1b[16~\x1b[22~\x1b[25~\x1b[0~\x1b[~", {}},
        // modifiers give the unmodified key
        {"\x1b[1;5A", {Ext(Scan::Up)}},
        {"\x1b[1;2H", {Ext(Scan::Home)}},
        {"\x1b[1;3P", {Ext(Scan::F1)}},
        {"\x1b[1;5S", {Ext(Scan::F4)}},
        {"\x1b[3;5~", {Ext(Scan::Del)}},
        {"\x1b[21;2~", {Ext(Scan::F10)}},
        {"\x1b[24;8~", {Ext(Scan::F12)}},
        {"\x1bO5B", {Ext(Scan::Down)}},
        {"\x1bO2Q", {Ext(Scan::F2)}},
        {"\x1b[2$", {Ext(Scan::Ins)}},  // rxvt Shift+Ins
        {"\x1b[Z", {Up}},   // back tab
        // keypad in application mode
        {"\x1bOM", {Enter}},
        {"\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo", {Ch('*'), Ch('+'), Ch(','), Ch('-'), Ch('.'), Ch('/')}},
        {"\x1bOp\x1bOt\x1bOy", {Ch('0'), Ch('4'), Ch('9')}},
        // unknown and malformed sequences are consumed whole
        {"\x1b[99~x", {Ch('x')}},
        {"\x1b[?1;2cx", {Ch('x')}},        // device attributes report
        {"\x1b[200~hi\x1b[201~", {Paste("hi")}},  // a bracketed paste: one key
        {"\x1b[2 qx", {Ch('x')}},
        {"\x1b[5;3Ax", {Ch('x')}},
        {"\x1bOzx", {Ch('x')}},
        // "ESC [ [" and a byte other than A-E is no console function key: typed
        {"\x1b[[zx", {Esc, Ch('['), Ch('['), Ch('z'), Ch('x')}},
        {"\x1b[[x", {Esc, Ch('['), Ch('['), Ch('x')}},
        {"\x1b[[\r", {Esc, Ch('['), Ch('['), Enter}},
        {"\x1b[[\x1b[A", {Esc, Ch('['), Ch('['), Ext(Scan::Up)}},
        // a sequence broken off by a byte that cannot continue it was typed
        {"\x1b[\r", {Esc, Ch('['), Enter}},
        {"\x1b[3\r", {Esc, Ch('['), Ch('3'), Enter}},
        {"\x1b[1;5\x7f", {Esc, Ch('['), Ch('1'), Ch(';'), Ch('5'), Backspace}},
        {"\x1b[1\x1b[B", {Esc, Ch('['), Ch('1'), Ext(Scan::Down)}},
        {"\x1b[\xc3\xa9", {Esc, Ch('['), Ch(0x82)}},
        {"\x1bO\x7f", {Esc, Ch('O'), Backspace}},
        {"\x1bO5\t", {Esc, Ch('O'), Ch('5'), Down}},
        {"\x1b[" + std::string(40, '1') + "\rx", {Enter, Ch('x')}},  // too long to be typed
        // no Alt keys: Esc and then the key that followed it
        {"\x1b\r", {Esc, Enter}},
        {"\x1b\r\n", {Esc, Enter}},
        {"\x1b\n", {Esc, Enter}},
        {"\x1bx", {Esc, Ch('x')}},
        {"\x1bxy", {Esc, Ch('x'), Ch('y')}},
        {"\x1b ", {Esc, Ch(' ')}},
        {"\x1b\x7f", {Esc, Backspace}},
        {"\x1b\t", {Esc, Down}},
        {"\x1b\x19", {Esc, Ch(25)}},
        {"\x1b\xc3\xa9z", {Esc, Ch(0x82), Ch('z')}},
        {"\x1b\xe2\x94\x80", {Esc, Ch(0xC4)}},
        {"\x1b\x1b\r", {Esc, Esc, Enter}},
        {"\x1b\x1b[A", {Esc, Ext(Scan::Up)}},
        {"\r\x1b\n", {Enter, Esc, Enter}},
        // typed UTF-8 characters
        {"\xc3\xa9", {Ch(0x82)}},           // é
        {"\xc3\xb1", {Ch(0xA4)}},           // ñ
        {"\xc3\x9f", {Ch(0xE1)}},           // ß
        {"\xce\xb1", {Ch(0xE0)}},           // α is the character 0xE0
        {"\xe2\x94\x80", {Ch(0xC4)}},       // ─
        {"\xe2\x82\xac", {}},               // € has no CP437 byte
        {"\xf0\x9f\x98\x80", {}},           // neither has an emoji
        {"\xe2\x98\xba", {}},               // ☺ is the glyph of a control byte
        // invalid UTF-8 is dropped
        {"\xff\xfe\x80\xbf", {}},
        {"\xc3" "a", {Ch('a')}},
        {"a\xe9" "b", {Ch('a'), Ch('b')}},
        {"\xc0\xaf\xc1\xbf", {}},           // overlong forms
        {"\xe0\x83\xa9\xf0\x80\x83\xa9", {}},  // é in three and in four bytes
        {"\xed\xa0\x80", {}},               // a surrogate
        {"\xf4\x90\x80\x80", {}},           // beyond U+10FFFF
        {"\xc3\xa9\xa9", {Ch(0x82)}},
        {"\xe2\x94\r", {Enter}},
        // mixed
        {"ab\x1b[Bc\x1bOPd", {Ch('a'), Ch('b'), Ext(Scan::Down), Ch('c'), Ext(Scan::F1), Ch('d')}},
        // mouse reports, SGR form: button; column; row, M pressed, m released
        {"\x1b[<0;12;5M", {Mouse(Left, 12, 5)}},
        {"\x1b[<0;12;5m", {Mouse(Left, 12, 5, true)}},
        {"\x1b[<1;1;1M\x1b[<2;80;25M", {Mouse(MouseButton::Middle, 1, 1), Mouse(MouseButton::Right, 80, 25)}},
        {"\x1b[<64;3;4M\x1b[<65;3;4M", {Mouse(MouseButton::WheelUp, 3, 4), Mouse(MouseButton::WheelDown, 3, 4)}},
        {"\x1b[<66;3;4M", {Mouse(MouseButton::Other, 3, 4)}},   // the wheel sideways
        {"\x1b[<128;3;4M", {Mouse(MouseButton::Other, 3, 4)}},  // button 8
        {"\x1b[<32;7;8M", {Mouse(Left, 7, 8, false, true)}},     // dragged
        {"\x1b[<35;7;8M", {Mouse(MouseButton::None, 7, 8, false, true)}},  // moved, no button held
        {"\x1b[<3;7;8M\x1b[<3;7;8m", {Mouse(MouseButton::Other, 7, 8), Mouse(MouseButton::None, 7, 8, true)}},
        {"\x1b[<4;7;8M\x1b[<8;7;8M\x1b[<16;7;8M", {Mouse(Left, 7, 8), Mouse(Left, 7, 8), Mouse(Left, 7, 8)}},
        {"\x1b[<0;300;200M", {Mouse(Left, 300, 200)}},           // beyond X10's 223
        {"\x1b[<0;99999999;0M", {Mouse(Left, 65535, 0)}},         // off any screen
        {"a\x1b[<0;1;2Mb\r", {Ch('a'), Mouse(Left, 1, 2), Ch('b'), Enter}},
        {"\x1b[<0;1;2M\x1b[A\x1b[<0;1;2m", {Mouse(Left, 1, 2), Up, Mouse(Left, 1, 2, true)}},
        // malformed reports are dropped whole, never typed
        {"\x1b[<0;5Mx", {Ch('x')}},
        {"\x1b[<0;5;6;7Mx", {Ch('x')}},
        {"\x1b[<;5;6Mx", {Ch('x')}},
        {"\x1b[<0;;6Mx", {Ch('x')}},
        {"\x1b[<0;5;6Xx", {Ch('x')}},
        {"\x1b[<0:1;5;6Mx", {Ch('x')}},
        {"\x1b[<" + std::string(40, '1') + ";1;1Mx", {Ch('x')}},
        // a report broken off by a byte that cannot continue it is dropped
        {"\x1b[<0;12\rx", {Enter, Ch('x')}},
        {"\x1b[<0;1;\x1b[B", {Ext(Scan::Down)}},
        // mouse reports, X10 form: ESC [ M and button, column, row, each plus 32
        {"\x1b[M !!", {Mouse(Left, 1, 1)}},
        {"\x1b[M#!!", {Mouse(MouseButton::None, 1, 1, true)}},  // released
        {"\x1b[M\"p:", {Mouse(MouseButton::Right, 80, 26)}},
        {"\x1b[M`!!\x1b[Ma!!", {Mouse(MouseButton::WheelUp, 1, 1), Mouse(MouseButton::WheelDown, 1, 1)}},
        {"\x1b[M@!!", {Mouse(Left, 1, 1, false, true)}},
        {"\x1b[M \xff\xff", {Mouse(Left, 223, 223)}},
        {"\x1b[M \xc3\xa9", {Mouse(Left, 163, 137)}},  // bytes, not a UTF-8 character
        {"\x1b[M \x1b\r", {Mouse(Left, 0, 0)}},         // what looks like keys is the report's
        {"\x1b[M\x1b \x7f", {Mouse(MouseButton::Other, 0, 95)}},
        {"ab\x1b[M !!cd", {Ch('a'), Ch('b'), Mouse(Left, 1, 1), Ch('c'), Ch('d')}},
        // bracketed pastes: one key carrying the text, control characters kept
        {"a\x1b[200~c:\\new\tXYZ\x1b[201~b", {Ch('a'), Paste("c:\\new\tXYZ"), Ch('b')}},
        {"\x1b[200~line\r\n\x1b[201~\r", {Paste("line\r\n"), Enter}},
        {"\x1b[200~\x1b[201~", {Paste("")}},
        {"\x1b[200~caf\xc3\xa9 \xe2\x94\x80\x1b[201~", {Paste("caf\x82 \xc4")}},
        {"\x1b[200~\xe2\x82\xac" "5\xf0\x9f\x98\x80\x1b[201~", {Paste("5", 0, 2)}},  // no CP437 form
        {"\x1b[200~\xc3" "a\xff\x1b[201~", {Paste("a", 0, 2)}},                        // broken UTF-8
        {"\x1b[200~\xc3\x1b[201~", {Paste("", 0, 1)}},                                 // cut by the end mark
        {"\x1b[200~\x7f\x01\x1b[201~", {Paste("\x7f\x01")}},
        // what looks like keys, reports or marks inside a paste is its text
        {"\x1b[200~a\x1b[Ab\x1b[201~", {Paste("a\x1b[Ab")}},
        {"\x1b[200~\x1b[<0;1;1M\x1b[M !!\x1b[201~", {Paste("\x1b[<0;1;1M\x1b[M !!")}},
        {"\x1b[200~\x1b\x1b[201~", {Paste("\x1b")}},
        {"\x1b[200~\x1b\x1b\x1b[201~", {Paste("\x1b\x1b")}},
        {"\x1b[200~\x1b[20\x1b[201~", {Paste("\x1b[20")}},
        {"\x1b[200~a\x1b[201x\x1b[2011~\x1b[201~", {Paste("a\x1b[201x\x1b[2011~")}},
        // a start mark inside a paste is dropped: the paste goes on to its end
        {"\x1b[200~a\x1b[200~b\x1b[201~c", {Paste("ab"), Ch('c')}},
        {"\x1b[200~\x1b[200~\x1b[201~\x1b[201~", {Paste("")}},
        // an end mark without a paste, and marks with more parameters, are no keys
        {"\x1b[201~x", {Ch('x')}},
        {"\x1b[200;5~x\x1b[2000~y", {Ch('x'), Ch('y')}},
    };
    return cases;
}

TEST(KeyDecoder, DecodesTable)
{
    for (const Case& c : Utf8Cases()) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, SplitAnywhereDecodesTheSame)
{
    for (const Case& c : Utf8Cases()) {
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            if (c.bytes[cut - 1] == '\r' && c.bytes[cut] == '\n') continue;  // one Enter only in one read
            KeyDecoder d(true);
            Keys out;
            d.Feed(std::string_view(c.bytes).substr(0, cut), out);
            d.Feed(std::string_view(c.bytes).substr(cut), out);
            EXPECT_EQ(out, c.keys) << testing::PrintToString(c.bytes) << " cut after " << cut;
            EXPECT_FALSE(d.Pending());
        }
    }
}

TEST(KeyDecoder, Latin1Table)
{
    const Case cases[] = {
        {"\x1b[200~\xe9\xc4\xb5\x85\x1b[201~", {Paste("\x82\x8e\xe6", 0, 1)}},  // bytes, not UTF-8
        {"\xe9", {Ch(0x82)}},  // é
        {"\xf1", {Ch(0xA4)}},  // ñ
        {"\xdf", {Ch(0xE1)}},  // ß
        {"\xc4", {Ch(0x8E)}},  // Ä
        {"\xb5", {Ch(0xE6)}},  // µ
        {"\xa0", {Ch(0xFF)}},  // no-break space
        {"\x85\x9b\xa4\xc0", {}},  // C1 controls, ¤ and À have no byte
        {"\x1b\xe9x", {Esc, Ch(0x82), Ch('x')}},
        {"a\x1b[Ab", {Ch('a'), Ext(Scan::Up), Ch('b')}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes, false), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, LoneEscWaitsForTimeout)
{
    KeyDecoder d(true);
    Keys out;
    EXPECT_FALSE(d.Pending());
    d.Feed("\x1b", out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.Pending());
    d.Timeout(out);
    EXPECT_EQ(out, Keys{Esc});
    EXPECT_FALSE(d.Pending());
    d.Feed("[A", out);  // after the timeout these are typed characters
    EXPECT_EQ(out, (Keys{Esc, Ch('['), Ch('A')}));
}

TEST(KeyDecoder, EscEscGivesOneEscAndHoldsTheOther)
{
    KeyDecoder d(true);
    Keys out;
    d.Feed("\x1b\x1b", out);
    EXPECT_EQ(out, Keys{Esc});
    EXPECT_TRUE(d.Pending());
    d.Timeout(out);
    EXPECT_EQ(out, (Keys{Esc, Esc}));
}

// The escape delay passing decides what a held Esc or unfinished sequence
// is: the keys typed (Alt+[ and Alt+Shift+O send "ESC [" and "ESC O").
// Part of a UTF-8 character waits for its rest.
TEST(KeyDecoder, TimeoutTurnsWhatIsHeldIntoTypedKeys)
{
    struct Held {
        std::string first;  // fed, then the escape delay passes
        bool escapeHeld;
        std::string rest;
        Keys keys;
    };
    const Held cases[] = {
        {"x\x1b", true, "\r", {Ch('x'), Esc, Enter}},
        {"\x1b\x1b", true, "O", {Esc, Esc, Ch('O')}},
        {"\x1b[", true, "A", {Esc, Ch('['), Ch('A')}},
        {"\x1bO", true, "k", {Esc, Ch('O'), Ch('k')}},
        {"\x1b[1;5", true, "D", {Esc, Ch('['), Ch('1'), Ch(';'), Ch('5'), Ch('D')}},
        {"\x1b[", true, "\r", {Esc, Ch('['), Enter}},
        {"\x1b[[", true, "E", {Esc, Ch('['), Ch('['), Ch('E')}},
        {"\x1b[" + std::string(40, '1'), true, "x", {Ch('x')}},  // too long to be typed
        {"\xc3", false, "\xa9", {Ch(0x82)}},
        {"\xe2\x94", false, "\x80", {Ch(0xC4)}},
        {"\x1b\xc3", false, "\xa9", {Esc, Ch(0x82)}},
        // a mouse report cut short, the terminal not asked for reports, is
        // dropped: none of it is typed
        {"\x1b[<", true, "a", {Ch('a')}},
        {"\x1b[<0;12", true, "x", {Ch('x')}},
        {"\x1b[<0;12;5", true, "M", {Ch('M')}},
        {"\x1b[M", true, "\r", {Enter}},
        {"\x1b[M ", true, "x", {Ch('x')}},
        {"\x1b[M !", true, "!", {Ch('!')}},
    };
    for (const Held& c : cases) {
        KeyDecoder d(true);
        Keys out;
        d.Feed(c.first, out);
        EXPECT_TRUE(d.Pending()) << testing::PrintToString(c.first);
        EXPECT_EQ(d.EscapeHeld(), c.escapeHeld) << testing::PrintToString(c.first);
        d.Timeout(out);
        EXPECT_EQ(d.Pending(), !c.escapeHeld) << testing::PrintToString(c.first);
        d.Feed(c.rest, out);
        EXPECT_EQ(out, c.keys) << testing::PrintToString(c.first);
        EXPECT_FALSE(d.Pending());
    }
}

// The answer to "where is the cursor" (DSR 6), "ESC [ row ; column R", is
// never a key while the program has asked and not yet had it: it is kept for
// the asker, also when split across reads or after the asker stopped
// waiting (a late one, dropped). Without a question the same bytes are
// Shift+F3 on some terminals.
TEST(KeyDecoder, PositionReportWhileAskedIsNoKey)
{
    struct Report {
        std::vector<std::string> reads;
        bool asked;
        Keys keys;
        std::optional<CursorPosition> answer;
    };
    const Report cases[] = {
        {{"\x1b[1;2R"}, false, {Ext(Scan::F3)}, std::nullopt},
        {{"\x1b[1;2R"}, true, {}, CursorPosition{1, 2}},
        {{"\x1b[1;3R"}, true, {}, CursorPosition{1, 3}},
        {{"\x1b[24;80R"}, true, {}, CursorPosition{24, 80}},
        {{"a\x1b[1;", "2Rb"}, true, {Ch('a'), Ch('b')}, CursorPosition{1, 2}},
        {{"\x1b", "[", "1", ";", "2", "R"}, true, {}, CursorPosition{1, 2}},
        {{"\x1b[A\x1b[1;2R\x1b[B"}, true, {Up, Down}, CursorPosition{1, 2}},
        // Only one answer is awaited: a second report is a key again.
        {{"\x1b[1;2R\x1b[1;2R"}, true, {Ext(Scan::F3)}, CursorPosition{1, 2}},
        // Other sequences ending in R stay what they were.
        {{"\x1bOR", "\x1b[R"}, true, {Ext(Scan::F3), Ext(Scan::F3)}, std::nullopt},
    };
    for (const Report& c : cases) {
        KeyDecoder d(true);
        if (c.asked) d.ExpectPositionReport();
        Keys out;
        for (const std::string& r : c.reads) d.Feed(r, out);
        EXPECT_EQ(out, c.keys) << testing::PrintToString(c.reads);
        EXPECT_EQ(d.TakePositionReport(), c.answer) << testing::PrintToString(c.reads);
        EXPECT_EQ(d.TakePositionReport(), std::nullopt) << "given once";
        EXPECT_FALSE(d.Pending());
    }

    // Cut short by the escape delay while asked: dropped, not typed.
    KeyDecoder d(true);
    d.ExpectPositionReport();
    Keys out;
    d.Feed("\x1b[12;", out);
    EXPECT_TRUE(d.EscapeHeld());
    d.Timeout(out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(d.Pending());
    // Alt+[ (Esc, then [) is still typed.
    d.Feed("\x1b[", out);
    d.Timeout(out);
    EXPECT_EQ(out, (Keys{Esc, Ch('[')}));
}

// A mouse report begun while the terminal reports the mouse waits for its
// end however long the rest takes: the escape delay passing changes nothing,
// and none of it is typed. A byte that cannot belong to it drops it and is a
// key of its own. A lone "ESC [" still becomes the keys typed.
TEST(KeyDecoder, SlowMouseReportIsWaitedFor)
{
    struct Slow {
        std::vector<std::string> pieces;  // the escape delay passes after each
        Keys keys;
    };
    const Slow cases[] = {
        {{"\x1b[<0;40;5", "M"}, {Mouse(Left, 40, 5)}},
        {{"\x1b[<", "0", ";40", ";", "5", "m"}, {Mouse(Left, 40, 5, true)}},
        {{"\x1b[M ", "H%"}, {Mouse(Left, 40, 5)}},
        {{"\x1b[M", " ", "H", "%x"}, {Mouse(Left, 40, 5), Ch('x')}},
        {{"\x1b[<0;12", "\rx"}, {Enter, Ch('x')}},
        {{"\x1b[<0;1;", "\x1b[B"}, {Ext(Scan::Down)}},
        {{"\x1b[<0;5;6", "X", "x"}, {Ch('x')}},
        {{"\x1b[", "A"}, {Esc, Ch('['), Ch('A')}},
        {{"\x1b[1;5", "D"}, {Esc, Ch('['), Ch('1'), Ch(';'), Ch('5'), Ch('D')}},
        {{"\x1b", "x"}, {Esc, Ch('x')}},
    };
    for (const Slow& c : cases) {
        KeyDecoder d(true);
        d.SetMouseReports(true);
        Keys out;
        for (const std::string& piece : c.pieces) {
            d.Feed(piece, out);
            d.Timeout(out);
        }
        EXPECT_EQ(out, c.keys) << testing::PrintToString(c.pieces);
        EXPECT_FALSE(d.Pending()) << testing::PrintToString(c.pieces);
    }
    KeyDecoder d(true);
    d.SetMouseReports(true);
    Keys out;
    for (const char* begun : {"\x1b[<", "\x1b[<0;40;5", "\x1b[M", "\x1b[M H"}) {
        d.Feed(begun, out);
        EXPECT_TRUE(d.Pending()) << begun;
        EXPECT_FALSE(d.EscapeHeld()) << begun << ": the host would wait the escape delay only";
        d.Feed("\r", out);  // breaks the SGR forms off; the X10 form takes any byte
        d.Feed("\r\r", out);
        out.clear();
    }
}

// A paste is held until its end mark, however long it takes and however it
// is cut; the escape delay passing changes nothing. Its text is kept up to a
// limit; what comes after is counted, not kept.
TEST(KeyDecoder, PasteWaitsForItsEndAndKeepsALimitedText)
{
    KeyDecoder d(true);
    Keys out;
    d.Feed("x\x1b[200~abc", out);
    EXPECT_EQ(out, Keys{Ch('x')});
    EXPECT_TRUE(d.Pending());
    EXPECT_FALSE(d.EscapeHeld());
    d.Timeout(out);
    d.Feed("\x1b", out);
    d.Timeout(out);
    d.Feed("[20", out);
    d.Timeout(out);
    EXPECT_EQ(out, Keys{Ch('x')}) << "nothing before the end mark";
    d.Feed("1~y", out);
    EXPECT_EQ(out, (Keys{Ch('x'), Paste("abc"), Ch('y')}));
    EXPECT_FALSE(d.Pending());

    // Longer than kept: the first PasteKept characters, the rest counted
    // (control characters not), and the end mark still found.
    const std::size_t kept = PasteText::PasteKept;
    KeyDecoder big(true);
    Keys got;
    big.Feed("\x1b[200~", got);
    for (std::size_t i = 0; i < 3 * kept; ++i) big.Feed(i % 2 == 0 ? "\xc3" : "\xa9\t", got);
    big.Feed("\x1b[201~", got);
    ASSERT_EQ(got.size(), 1u);
    std::string text;
    for (std::size_t i = 0; i < kept / 2; ++i) text += "\x82\t";
    EXPECT_EQ(got[0], Paste(text, static_cast<std::uint32_t>(3 * kept / 2 - kept / 2)));

    // An end mark that never comes: the paste stays held, its text bounded.
    KeyDecoder endless(false);
    Keys none;
    endless.Feed("\x1b[200~", none);
    for (int i = 0; i < 2000; ++i) endless.Feed(std::string(1000, 'z'), none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(endless.Pending());
    endless.Feed("\x1b[201~", none);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].paste.text.size(), kept);
    EXPECT_EQ(none[0].paste.left_out, 2000u * 1000u - kept);
}

// A CR and an LF are one Enter in one read only: Ctrl+J typed after Enter is
// a key of its own, whether or not the escape delay passed between them.
TEST(KeyDecoder, CrPairsWithLfOnlyWithinOneRead)
{
    for (const bool wait : {false, true}) {
        KeyDecoder d(true);
        Keys out;
        d.Feed("\r", out);
        EXPECT_FALSE(d.Pending());
        if (wait) d.Timeout(out);
        d.Feed("\n", out);
        EXPECT_EQ(out, (Keys{Enter, Enter})) << "wait " << wait;
        d.Feed("\r\n", out);
        EXPECT_EQ(out, (Keys{Enter, Enter, Enter}));
    }
}

TEST(KeyDecoder, OverlongSequenceIsDropped)
{
    const std::string digits(40, '1');
    EXPECT_EQ(Decode("\x1b[" + digits + "~x"), Keys{Ch('x')});
    EXPECT_EQ(Decode("\x1b[" + std::string(40, '0') + "1Ax"), Keys{Ch('x')});
    EXPECT_EQ(Decode("\x1bO" + digits + "Ax"), Keys{Ch('x')});

    // a very long one arriving in pieces is consumed to its end
    KeyDecoder d(true);
    Keys out;
    d.Feed("\x1b[", out);
    for (int i = 0; i < 1000; ++i) d.Feed("12;", out);
    EXPECT_TRUE(d.Pending());
    d.Feed("~\x1b[Dy", out);
    EXPECT_EQ(out, (Keys{Ext(Scan::Left), Ch('y')}));
}

bool ValidKey(const KeyPress& k)
{
    if (IsPaste(k)) return k.mouse == MouseReport{} && k.paste.text.size() <= PasteText::PasteKept;
    if (!(k.paste == PasteText{})) return false;
    if (IsMouse(k)) return k.mouse.button != MouseButton::None || k.mouse.release || k.mouse.motion;
    if (!(k.mouse == MouseReport{})) return false;
    if (k.scan == 0) return k.ch != 0;
    if (k.ch != 0) return k == Enter || k == Esc || k == Backspace;
    const std::uint8_t s = k.scan;
    return (s >= Scan::F1 && s <= Scan::F10) || s == Scan::F11 || s == Scan::F12 || s == Scan::Home ||
           s == Scan::Up || s == Scan::PgUp || s == Scan::Left || s == Scan::Right || s == Scan::End ||
           s == Scan::Down || s == Scan::PgDn || s == Scan::Ins || s == Scan::Del;
}

// Random streams rich in the bytes that make up sequences: every key is a real
// key, and how the stream is cut into reads changes nothing.
TEST(KeyDecoder, RandomStreamsGiveValidKeysWhateverTheCuts)
{
    using namespace std::string_literals;
    const std::string pool =
        "\x1b\x1b\x1b[[OO0123456789;;~~$ABCDEFHMPQRSZjpy\r\n\x7f\b\t\x19 a\x80\xbf\xc3\xa9\xe2\x94\xf0\x9f\xff\0<<Mm"s;
    // Whole marks too, so that pastes begin and end.
    const std::string marks[] = {"\x1b[200~", "\x1b[201~", "\x1b[<0;1;2M", "\x1b[M !!"};
    std::mt19937 rng(437);
    for (const bool utf8 : {true, false}) for (const bool reports : {false, true}) {
        for (int round = 0; round < 50; ++round) {
            std::string stream;
            for (int i = 0; i < 400; ++i) {
                const auto pick = rng() % 40;
                if (pick < 2) {
                    stream += marks[rng() % std::size(marks)];
                } else {
                    stream += pick < 12 ? static_cast<char>(rng() % 256) : pool[rng() % pool.size()];
                }
            }
            const auto decoder = [utf8, reports] {
                KeyDecoder d(utf8);
                d.SetMouseReports(reports);
                return d;
            };
            KeyDecoder whole = decoder();
            Keys all;
            whole.Feed(stream, all);
            for (const KeyPress& k : all) EXPECT_TRUE(ValidKey(k)) << testing::PrintToString(k);

            // Cut anywhere but between a CR and the LF after it (one Enter
            // only within one read).
            const auto cut_at = [&stream](std::size_t pos, std::size_t n) {
                n = std::min(n, stream.size() - pos);
                if (pos + n < stream.size() && stream[pos + n - 1] == '\r' && stream[pos + n] == '\n') ++n;
                return n;
            };
            KeyDecoder pieces = decoder();
            Keys cut;
            for (std::size_t pos = 0; pos < stream.size();) {
                const std::size_t n = cut_at(pos, 1 + rng() % 7);
                pieces.Feed(std::string_view(stream).substr(pos, n), cut);
                pos += n;
            }
            EXPECT_EQ(cut, all);
            EXPECT_EQ(pieces.Pending(), whole.Pending());

            // The same with the escape delay passing after every read that
            // leaves no Esc or escape sequence held.
            KeyDecoder slow = decoder();
            Keys waited;
            for (std::size_t pos = 0; pos < stream.size();) {
                const std::size_t n = cut_at(pos, 1);
                slow.Feed(std::string_view(stream).substr(pos, n), waited);
                pos += n;
                if (!slow.EscapeHeld()) slow.Timeout(waited);
            }
            EXPECT_EQ(waited, all);
        }
    }
}

}  // namespace
