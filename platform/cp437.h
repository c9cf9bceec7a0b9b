// Code page 437, the character set of the PC text screen, and how its bytes
// are shown on a terminal and typed from one.
#pragma once

#include <cstdint>
#include <string_view>

// The UTF-8 text shown for a CP437 byte: the UTF-8 form of Cp437ToUnicode(b).
// 0x00 is a blank; 0x01-0x1F and 0x7F are their PC glyphs (☺ ☻ ♥ ... ▲ ▼, ⌂);
// 0x20-0x7E are ASCII; 0x80-0xFF the CP437 glyphs, 0xFF the no-break space.
std::string_view Cp437Utf8(std::uint8_t b);

// The Unicode character shown for a CP437 byte (0x00 gives U+0020).
char32_t Cp437ToUnicode(std::uint8_t b);

// The CP437 byte of a typed Unicode character, or -1 when CP437 has none.
// ASCII 0x20-0x7E maps to itself and each glyph of 0x80-0xFF to its byte; a few
// look-alikes map too (β -> 0xE1 ß, μ -> 0xE6 µ, ∑ -> 0xE4 Σ, Ω ohm -> 0xEA,
// ∈ -> 0xEE ε, ϕ -> 0xED φ). Control characters and the glyphs of 0x01-0x1F
// and 0x7F are not typed characters and give -1.
int UnicodeToCp437(char32_t cp);

// How a byte is shown on a terminal without UTF-8: with acs set, ch is the
// terminal's line-drawing letter (terminfo `acsc`: l k m j corners, q x lines,
// t u w v tees, n cross, a checkerboard, f degree, g plus/minus, ~ bullet,
// ` diamond); otherwise ch is a plain ASCII stand-in. ch is always 0x20-0x7E.
struct NarrowGlyph {
    char ch;
    bool acs;
};
NarrowGlyph Cp437Narrow(std::uint8_t b);

// The small letter of a byte: A to Z to a to z, and the nine accented
// capitals of code pages 437 and 865 (Ç Ä Å É Æ Ö Ü Ø Ñ) to theirs; every
// other byte, the Greek capitals included, stays as it is.
std::uint8_t Cp437Lower(std::uint8_t b);
