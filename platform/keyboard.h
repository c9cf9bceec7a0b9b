// The keyboard: one queue of key presses, each a character byte and a PC
// scan code. Keys without a character (cursor keys, function keys, Ins, Del)
// carry character 0 and their scan code. A mouse report travels in the same
// queue, in its order among the keys: character 0, scan code Scan::Mouse,
// and the report beside them. A paste the terminal marks as one (bracketed
// paste) travels the same way: character 0, scan code Scan::Paste, and its
// text beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/mouse.h"

// The text of one paste, in CP437 as typed characters are; control
// characters (Tab, CR, LF and the others) stay in it as they came.
struct PasteText {
    // At most PasteKept characters; what came after them is only counted.
    static constexpr std::size_t PasteKept = 1024;
    std::string text;
    // Characters past PasteKept, control characters not counted.
    std::uint32_t left_out = 0;
    // Characters with no CP437 form: not in text.
    std::uint32_t untypable = 0;
    friend bool operator==(const PasteText&, const PasteText&) = default;
};

struct KeyPress {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    MouseReport mouse{};  // only with scan code Scan::Mouse
    PasteText paste{};    // only with scan code Scan::Paste
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// PC scan codes of the keys the program knows.
namespace Scan {
inline constexpr std::uint8_t Esc = 1, Backspace = 14, Tab = 15, Enter = 28;
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                              F9 = 67, F10 = 68, F11 = 133, F12 = 134;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                              PgDn = 81, Ins = 82, Del = 83;
// No key of the PC keyboard has it: a mouse report.
inline constexpr std::uint8_t Mouse = 0xFE;
// Nor this: a paste.
inline constexpr std::uint8_t Paste = 0xFD;
}  // namespace Scan

inline bool IsMouse(const KeyPress& k) { return k.ch == 0 && k.scan == Scan::Mouse; }
inline bool IsPaste(const KeyPress& k) { return k.ch == 0 && k.scan == Scan::Paste; }

// Adds a key at the end of the queue (the hosts do this). A full queue drops it.
void PushKey(KeyPress k);
// Whether a key is waiting; takes in what the terminal has sent, without waiting.
bool KeyWaiting();
// The next key; shows the screen and waits when none is queued.
KeyPress NextKey();
// The report of the last mouse key NextKey gave.
const MouseReport& LastMouse();
// Whether the last key NextKey gave was a mouse key.
bool LastKeyWasMouse();
// The text of the last paste NextKey gave.
const PasteText& LastPaste();
// How many keys are queued, without asking the terminal.
std::size_t QueuedKeys();
// Empties the queue (start of a test, start of the program).
void ClearKeys();
