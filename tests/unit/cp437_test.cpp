/*
 * Checks the code page 437 mapping in both directions and its narrow form. Cp437ToUnicode and
 * Cp437Utf8 are tested against chosen code points and against the chart row by row. UnicodeToCp437
 * is tested for round trips, for the controls it refuses and for the extra characters it accepts.
 * Cp437Narrow is tested for one printable ASCII character per byte plus an acs flag. EncodeUtf8 is
 * a separate UTF-8 encoder, so Cp437Utf8 can be checked against Cp437ToUnicode.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// Uses one byte below 0x80, two below 0x800, three below 0x10000 and four otherwise. For example,
// U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
std::string EncodeUtf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(Cp437, CodePoints)
{
    const struct {
        std::uint8_t b;
        char32_t cp;
    } cases[] = {
        {0x00, U' '},    {0x01, 0x263A}, {0x14, 0x00B6}, {0x41, U'A'},    {0x7F, 0x2302},
        {0x82, 0x00E9},  {0xB0, 0x2591}, {0xC9, 0x2554}, {0xDA, 0x250C},  {0xE1, 0x00DF},
        {0xE6, 0x00B5},  {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFF, 0x00A0},
    };
    // Byte 0 maps to a plain space rather than a glyph of its own.
    for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.b), c.cp) << "byte 0x" << std::hex << int{c.b};
}

// The code page chart, row by row: what each byte shows.
TEST(Cp437, MatchesTheChart)
{
    const struct {
        int first;
        const char* glyphs;
    } rows[] = {
        {0x00, " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"},
        {0x10, "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"},
        {0x70, "pqrstuvwxyz{|}~⌂"},
        {0x80, "ÇüéâäàåçêëèïîìÄÅ"},
        {0x90, "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},
        {0xA0, "áíóúñÑªº¿⌐¬½¼¡«»"},
        {0xB0, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},
        {0xC0, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"},
        {0xD0, "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},
        {0xE0, "αßΓπΣσµτΦΘΩδ∞φε∩"},
        {0xF0, "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"},
    };
    for (const auto& row : rows) {
        std::string shown;
        // Each row joins the UTF-8 of 16 consecutive bytes and compares the result with the chart
        // string. The last glyph of the 0xF0 row is written as an escape because it looks like a
        // space.
        for (int b = row.first; b < row.first + 16; ++b) shown += Cp437Utf8(static_cast<std::uint8_t>(b));
        EXPECT_EQ(shown, row.glyphs) << "row 0x" << std::hex << row.first;
    }
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(Cp437Utf8(static_cast<std::uint8_t>(b)), std::string(1, static_cast<char>(b)));
}

TEST(Cp437, EveryByteShowsOneDistinctCharacter)
{
    std::set<char32_t> seen;
    // Byte 0 is skipped because it shares the space's glyph, as the final check confirms. Bytes
    // 1..255 must encode as the UTF-8 of their code point, must not be a C0, DEL or C1 control,
    // and must each show a character no other byte shows.
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const char32_t cp = Cp437ToUnicode(byte);
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
        EXPECT_EQ(Cp437Utf8(byte), EncodeUtf8(cp));
        EXPECT_GE(cp, 0x20u);
        EXPECT_FALSE(cp >= 0x7F && cp < 0xA0) << "a control character is not a glyph";
        EXPECT_TRUE(seen.insert(cp).second) << "shown the same as another byte";
    }
    EXPECT_EQ(Cp437Utf8(0), Cp437Utf8(0x20));
}

// The aliases only add characters, so every glyph of the upper half types back
// as its own byte.
TEST(Cp437, UpperHalfRoundTrips)
{
    // For 0x80..0xFF and for printable ASCII, the reverse map gives back the byte itself.
    for (int b = 0x80; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), b) << "byte 0x" << std::hex << b;
    }
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(b)), b);
}

TEST(Cp437, ControlsAndTheirGlyphsAreNotTyped)
{
    // Control code points give -1, and so do the glyphs that bytes 1..0x1F and 0x7F show. Those
    // glyphs display but do not type back to their bytes. Byte 0 is left out because its glyph is
    // the space, which types as 0x20.
    for (int b = 0; b < 0x20; ++b) {
        EXPECT_EQ(UnicodeToCp437(static_cast<char32_t>(b)), -1) << b;
        if (b > 0) {
            EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), -1) << b;
        }
    }
    EXPECT_EQ(UnicodeToCp437(0x7F), -1);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0x7F)), -1);
    for (char32_t c = 0x80; c < 0xA0; ++c) EXPECT_EQ(UnicodeToCp437(c), -1) << "C1 control U+" << std::hex << std::uint32_t{c};
}

TEST(Cp437, TypedCharacters)
{
    const struct {
        char32_t cp;
        int b;
    } cases[] = {
        {0x00E9, 0x82},  // é
        {0x00F1, 0xA4},  // ñ
        {0x00C4, 0x8E},  // Ä
        {0x00DF, 0xE1},  // ß
        {0x03B2, 0xE1},  // β looks like ß
        {0x00B5, 0xE6},  // µ micro
        {0x03BC, 0xE6},  // μ Greek
        {0x03A3, 0xE4},  // Σ Greek
        {0x2211, 0xE4},  // ∑ sum
        {0x2126, 0xEA},  // Ω ohm
        {0x00A0, 0xFF},  // no-break space
        {0x2500, 0xC4},  // ─
        {0x20AC, -1},    // € has no byte
        {0x00C0, -1},    // À has none either
        {0x0100, -1},
        {0x1F600, -1},
        {0x10FFFF, -1},
        {0x110000, -1},
        {0xFFFFFFFF, -1},
    };
    // Several code points share one byte, such as the look-alikes mapped onto 0xE1, 0xE4 and 0xE6.
    // Characters outside the code page, and values past U+10FFFF, give -1.
    for (const auto& c : cases) EXPECT_EQ(UnicodeToCp437(c.cp), c.b) << "U+" << std::hex << std::uint32_t{c.cp};
}

TEST(Cp437, NarrowGlyphsArePrintableAscii)
{
    const std::string acsLetters = "`afgjklmnqtuvwx~";
    for (int b = 0; b < 256; ++b) {
        const NarrowGlyph g = Cp437Narrow(static_cast<std::uint8_t>(b));
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
        EXPECT_GE(g.ch, 0x20);
        EXPECT_LE(g.ch, 0x7E);
        // When acs is set, ch must be one of the letters above.
        if (g.acs) {
            EXPECT_NE(acsLetters.find(g.ch), std::string::npos) << "not a line-drawing letter: " << g.ch;
        }
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(g.ch, static_cast<char>(b));
            EXPECT_FALSE(g.acs);
        }
    }
}

TEST(Cp437, NarrowLineDrawingAndStandIns)
{
    const struct {
        std::uint8_t b;
        char ch;
        bool acs;
    } cases[] = {
        // the frame characters
        {0xDA, 'l', true}, {0xBF, 'k', true}, {0xC0, 'm', true}, {0xD9, 'j', true}, {0xC4, 'q', true},
        {0xB3, 'x', true}, {0xC3, 't', true}, {0xB4, 'u', true}, {0xC9, 'l', true}, {0xBB, 'k', true},
        {0xC8, 'm', true}, {0xBC, 'j', true}, {0xCD, 'q', true}, {0xBA, 'x', true}, {0xCC, 't', true},
        {0xB9, 'u', true}, {0xC1, 'v', true}, {0xC2, 'w', true}, {0xCA, 'v', true}, {0xCB, 'w', true},
        {0xD3, 'm', true}, {0xBD, 'j', true}, {0xC5, 'n', true}, {0xCE, 'n', true}, {0xD8, 'n', true},
        {0xC6, 't', true}, {0xB5, 'u', true}, {0xD1, 'w', true}, {0xD0, 'v', true}, {0xD5, 'l', true},
        // shades, blocks, symbols
        {0xB0, 'a', true}, {0xB1, 'a', true}, {0xB2, 'a', true}, {0xDB, '#', false}, {0xDF, '#', false},
        {0xF8, 'f', true}, {0xF1, 'g', true}, {0xF9, '~', true}, {0xFA, '~', true}, {0x04, '`', true},
        // plain stand-ins
        {0x00, ' ', false}, {0x18, '^', false}, {0x19, 'v', false}, {0x1A, '>', false}, {0x1B, '<', false},
        {0x1E, '^', false}, {0x1F, 'v', false}, {0x10, '>', false}, {0x11, '<', false}, {0x82, 'e', false},
        {0x8E, 'A', false}, {0x9A, 'U', false}, {0xA5, 'N', false}, {0xE1, 's', false}, {0xFF, ' ', false},
    };
    // Single and double frame pieces share the same letters, the three shades share 'a', and the
    // full and upper-half blocks become '#' without acs. Accented letters become their base
    // letter.
    for (const auto& c : cases) {
        const NarrowGlyph g = Cp437Narrow(c.b);
        EXPECT_EQ(g.ch, c.ch) << "byte 0x" << std::hex << int{c.b};
        EXPECT_EQ(g.acs, c.acs) << "byte 0x" << std::hex << int{c.b};
    }
}

}  // namespace
