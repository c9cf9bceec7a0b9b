// How the PC's sixteen colours reach a terminal: the one place that decides
// from the terminal type and the environment which colour form is sent.
//
// The rule:
//  - The sysop's choice first: ZAZIZE_COLORS=pc|terminal|mono; without it a
//    non-empty NO_COLOR means mono; otherwise pc.
//  - A terminal whose terminfo entry has no colours (or no way to set them)
//    is always shown in monochrome.
//  - pc: the VGA palette's exact colours. Direct colour (SGR 38;2 / 48;2)
//    where COLORTERM says truecolor or 24bit, or the terminfo entry takes RGB
//    values (its RGB flag, or 2^24 colours: xterm-direct and the like); else the nearest entries of the
//    256-colour table where the terminal has one: terminfo says 256 or more
//    colours, or the type is of a family known to have the table whatever
//    TERM says (xterm, screen, tmux, rxvt, PuTTY, VTE/GNOME, Konsole, and
//    alacritty, kitty, foot, mintty, mlterm: their entries understate them,
//    and GNU screen passes the table on or maps it to what the terminal
//    around it has). An entry of 88 colours is taken at its
//    word. Else the terminal's own colours, as for terminal.
//  - terminal: the terminal's own sixteen colours (its theme): setaf 0-15
//    where terminfo has 16; with 8, bright foregrounds as SGR 90-97 for the
//    families above, and as bold elsewhere (the Linux console shows bold as
//    bright, and its palette is the VGA one anyway). A direct-colour entry
//    gets SGR 30-37, 90-97 and 40-47, which name palette slots there too.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/term_caps.h"

enum class ColorChoice : std::uint8_t { Pc, Terminal, Mono };

enum class ColorDepth : std::uint8_t {
    Mono,         // no colours: bold, reverse and underline
    Eight,        // setaf/setab 0-7, bright foregrounds as bold
    EightBright,  // 0-7, bright foregrounds as SGR 90-97
    Sixteen,      // setaf 0-15
    Table256,     // the VGA colours as their nearest 256-colour table entries
    Direct,       // the VGA colours as 24-bit RGB
};

// The environment the decision reads; empty views for unset variables.
struct ColorEnv {
    std::string_view colorterm;
    std::string_view no_color;
    std::string_view zazize_colors;
};
ColorEnv ColorEnvFromProcess();

ColorChoice ChooseColors(const ColorEnv& env);

// Whether a word is the same as a lower-case one but for the case of its
// ASCII letters.
bool SameWord(std::string_view a, std::string_view lower);

// A terminal type's family, its first word: xterm of "xterm-256color",
// screen of "screen.xterm".
std::string_view TerminalFamily(std::string_view term);

// A terminal type of a family that has the 256-colour table and SGR 90-97.
bool ModernTerminalFamily(std::string_view term);

ColorDepth DecideColorDepth(const TermCaps& caps, const ColorEnv& env);

// The VGA palette, as 0xRRGGBB, by PC colour number.
inline constexpr std::array<std::uint32_t, 16> VgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The RGB colour of a 256-colour table entry from 16 up (the 6x6x6 cube and
// the grey ramp), as xterm defines them.
std::uint32_t Table256Rgb(int index);

// The entry from 16 up nearest to an RGB colour. Entries 0-15 are left out:
// they are the terminal's theme colours, not fixed ones.
int NearestTable256(std::uint32_t rgb);

// The table entries of the sixteen PC colours.
const std::array<std::uint8_t, 16>& PcTable256();
