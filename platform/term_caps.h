// What a terminal can do, read once from its terminfo entry: the control
// strings the renderer sends, with padding removed.
#pragma once

#include <array>
#include <string>

struct TermCaps {
    std::string name;
    int colors = 0;           // 0 when the terminal has no colours
    // The entry takes colours as 24-bit RGB values (the RGB flag, or 2^24
    // colours): its setaf/setab above 7 are RGB values, not palette slots.
    bool direct = false;
    bool utf8 = true;         // the locale's character set is UTF-8
    bool bce = false;
    bool am = true;
    bool xenl = true;
    bool mouse_key = false;   // terminfo names a mouse key (kmous)
    // Bracketed paste turned on and off (terminfo's BE and BD, or xterm's
    // mode 2004 for the families known to have it); empty when the terminal
    // has none.
    std::string paste_on, paste_off;

    std::string smcup, rmcup;        // alternate screen
    std::string smkx, rmkx;
    std::string civis, cnorm;
    std::string clear;
    std::string sgr0;          // sgr0
    std::string bold, rev, smul;
    std::string smacs, rmacs;
    std::string enacs;               // makes the alternate set the line-drawing one
    std::array<char, 128> acs_map{};      // VT100 letter -> terminal's byte, 0 when missing
    std::string cup_format;               // cursor_address, kept as its terminfo form
    std::string ech_format;               // erase_chars
    std::string rep_format;               // repeat_char
    // Whether repeat_char may repeat a character sent as several bytes
    // (UTF-8). tmux repeats only single-byte characters and drops the
    // request after any other, so inside it only those are repeated.
    bool rep_multibyte = true;
    std::array<std::string, 16> set_fg;   // setaf for ANSI colours 0..15 (empty when missing)
    std::array<std::string, 8> set_bg;    // setab for ANSI colours 0..7

    // cursor_address for a 0-based row and column.
    std::string MoveTo(int row, int column) const;
    // erase_chars for n cells; empty when the terminal cannot.
    std::string EraseChars(int n) const;
    // What prints the character just printed n more times, taken from
    // repeat_char (which prints the character itself first, then repeats
    // it); empty when the terminal has no such string or its string does
    // not have that form.
    std::string RepeatLast(int n) const;
};

// Reads the terminfo entry of a terminal type (the TERM value); false when it
// is unknown. A type of "" means $TERM.
bool LoadTermCaps(const std::string& term, bool utf8, TermCaps& caps, int fd = -1);

// Sets paste_on and paste_off for the type in caps.name: terminfo's BE and BD
// (given here) when the entry has them; otherwise xterm's mode 2004 for the
// families known to have it, those of ModernTerminalFamily and st; none for
// the rest (the Linux console, VT100s, VT220s). Not the mouse's: bracketed
// paste stays on with --no-mouse.
void DecideBracketedPaste(TermCaps& caps, const std::string& be, const std::string& bd);

// A control string without its terminfo padding ("$<5>").
std::string StripPadding(const char* s);
