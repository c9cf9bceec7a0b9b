// The mouse as a terminal reports it: xterm's SGR form ("ESC [ < b ; x ; y M",
// release with "m") and the old X10 form ("ESC [ M" and three bytes). A
// report travels in the key queue as a key press of its own (character 0,
// scan code Scan::Mouse) that carries the report; the screens turn a click
// into the keys it stands for, and a report never reaches a field as typed
// text.
#pragma once

#include <cstdint>
#include <string_view>

struct TermCaps;

enum class MouseButton : std::uint8_t { None, Left, Middle, Right, WheelUp, WheelDown, Other };

struct MouseReport {
    MouseButton button = MouseButton::None;
    bool release = false;
    bool motion = false;  // the pointer moved with a button held
    // 1-based; the terminal's cell in the decoder's reports, the screen's
    // cell once the host has placed it (0 when the terminal gave none).
    std::uint16_t column = 0;
    std::uint16_t row = 0;
    friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// The button of a report's button code (SGR: as sent; X10: less 32):
// the low two bits and the wheel bit (64); Shift, Alt, Ctrl (4, 8, 16) do
// not count. Sets motion for a report of movement (32).
MouseButton MouseButtonOf(unsigned code, bool& motion);

// What a screen acts on: a press of the left button (a click) or a turn of
// the wheel. Releases, movement and the right and middle buttons are the
// terminal's (its menu, its paste).
bool MouseActs(const MouseReport& m);

// Moves a report from the terminal's cells to the screen's, for a screen
// standing at origin (0-based terminal column and row of the screen's cell
// 1,1) with shown_rows rows visible. False when the report is not for the
// program: outside the screen, or not a click or a turn of the wheel.
bool MouseToScreen(MouseReport& m, int origin_column, int origin_row, int shown_rows);

// Whether the program takes the mouse on this terminal: not when the sysop
// says so (--no-mouse, ZAZIZE_MOUSE=off); ZAZIZE_MOUSE=on always; otherwise
// where terminfo names a mouse key (kmous) or the type is of a family known
// to report the mouse, except the Linux console, whose kmous is gpm's and
// which never sends xterm's reports itself, and GNU screen, which, while a
// program has asked for mouse reports, holds a lone Esc until the next key
// comes (Esc would not leave a form).
bool MouseWanted(const TermCaps& caps, std::string_view zazize_mouse, bool allowed_by_command_line,
                 bool in_gnu_screen = false);

// Whether the program runs in a window of GNU screen: screen sets STY there.
// A type of the screen family outside tmux (which sets TMUX) counts too, as
// STY does not reach a server reached over SSH from inside screen.
bool InGnuScreen(std::string_view term, bool sty_set, bool tmux_set);

// The control strings that turn click reporting on (press and release, the
// SGR form) and off again.
inline constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";
