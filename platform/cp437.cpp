#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The glyphs of the control bytes 0x01-0x1F.
constexpr std::array<char32_t, 31> LowGlyphs = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,  // ☺ ☻ ♥ ♦ ♣ ♠ • ◘
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,  // ○ ◙ ♂ ♀ ♪ ♫ ☼ ►
    0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,  // ◄ ↕ ‼ ¶ § ▬ ↨ ↑
    0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,          // ↓ → ← ∟ ↔ ▲ ▼
};
constexpr char32_t House = 0x2302;  // ⌂, the glyph of 0x7F

// The glyphs of 0x80-0xFF.
constexpr std::array<char32_t, 128> HighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // ° ∙ · √ ⁿ ² ■ no-break space
};

constexpr std::array<char32_t, 256> Unicode = [] {
    std::array<char32_t, 256> u{};
    u[0] = U' ';
    for (std::size_t b = 1; b < 0x20; ++b) u[b] = LowGlyphs[b - 1];
    for (std::size_t b = 0x20; b < 0x7F; ++b) u[b] = static_cast<char32_t>(b);
    u[0x7F] = House;
    for (std::size_t b = 0x80; b < 0x100; ++b) u[b] = HighGlyphs[b - 0x80];
    return u;
}();

struct Utf8Text {
    std::array<char, 4> bytes{};
    std::uint8_t len = 0;
};

constexpr std::array<Utf8Text, 256> Utf8 = [] {
    std::array<Utf8Text, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) {
        const char32_t c = Unicode[b];
        Utf8Text& out = t[b];
        auto put = [&out](char32_t v) { out.bytes[out.len++] = static_cast<char>(v); };
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else {  // every glyph lies in the Basic Multilingual Plane
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return t;
}();

struct Reverse {
    char32_t cp;
    std::uint8_t b;
};

// Characters that look the same as a CP437 glyph and are typed instead of it.
constexpr std::array<Reverse, 6> Aliases = {{
    {0x03B2, 0xE1},  // β: the CP437 glyph serves as both ß and β
    {0x03BC, 0xE6},  // μ (Greek) for µ (micro)
    {0x2211, 0xE4},  // ∑ n-ary sum for Σ
    {0x2126, 0xEA},  // Ω ohm sign for Ω
    {0x2208, 0xEE},  // ∈ element of for ε
    {0x03D5, 0xED},  // ϕ phi symbol for φ
}};

// Typed characters sorted by code point: the glyphs of 0x80-0xFF and the aliases.
constexpr auto ReverseTable = [] {
    std::array<Reverse, 128 + Aliases.size()> r{};
    for (std::size_t i = 0; i < 128; ++i) r[i] = {HighGlyphs[i], static_cast<std::uint8_t>(0x80 + i)};
    std::copy(Aliases.begin(), Aliases.end(), r.begin() + 128);
    std::sort(r.begin(), r.end(), [](const Reverse& x, const Reverse& y) { return x.cp < y.cp; });
    return r;
}();

constexpr bool StrictlyAscending()
{
    for (std::size_t i = 1; i < ReverseTable.size(); ++i)
        if (ReverseTable[i - 1].cp >= ReverseTable[i].cp) return false;
    return true;
}
static_assert(StrictlyAscending(), "a typed character maps to two bytes");

// Stand-ins without UTF-8, one character per byte; marked bytes use the
// line-drawing set. Shades are the checkerboard; solid and half blocks are '#'.
constexpr std::string_view NarrowLow = " oo*`**~#o#????*><|!PS-|^v><L-^v";
constexpr std::string_view NarrowLowAcs = "    x  x                        ";
constexpr std::string_view NarrowHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?\?!<>"  // \? so that no "??!" trigraph is read
    "aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl#####"
    "asGpSsutFOOd8fen"
    "=g><()/~f~~vn2# ";
constexpr std::string_view NarrowHighAcs =
    "                "
    "                "
    "                "
    "xxxxxxxxxxxxxxxx"
    "xxxxxxxxxxxxxxxx"
    "xxxxxxxxxxx     "
    "                "
    " x      xxx     ";
static_assert(NarrowLow.size() == 32 && NarrowLowAcs.size() == 32);
static_assert(NarrowHigh.size() == 128 && NarrowHighAcs.size() == 128);

constexpr std::array<std::uint8_t, 256> LowerTable = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    for (std::size_t c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c + 0x20);
    t[0x80] = 0x87;  // Ç ç
    t[0x8E] = 0x84;  // Ä ä
    t[0x8F] = 0x86;  // Å å
    t[0x90] = 0x82;  // É é
    t[0x92] = 0x91;  // Æ æ
    t[0x99] = 0x94;  // Ö ö
    t[0x9A] = 0x81;  // Ü ü
    t[0x9D] = 0x9B;  // Ø ø (code page 865)
    t[0xA5] = 0xA4;  // Ñ ñ
    return t;
}();

}  // namespace

std::string_view Cp437Utf8(std::uint8_t b)
{
    const Utf8Text& t = Utf8[b];
    return {t.bytes.data(), t.len};
}

char32_t Cp437ToUnicode(std::uint8_t b)
{
    return Unicode[b];
}

int UnicodeToCp437(char32_t cp)
{
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    const auto it = std::lower_bound(ReverseTable.begin(), ReverseTable.end(), cp,
                                     [](const Reverse& r, char32_t c) { return r.cp < c; });
    if (it != ReverseTable.end() && it->cp == cp) return it->b;
    return -1;
}

NarrowGlyph Cp437Narrow(std::uint8_t b)
{
    if (b < 0x20) return {NarrowLow[b], NarrowLowAcs[b] != ' '};
    if (b < 0x7F) return {static_cast<char>(b), false};
    if (b == 0x7F) return {'^', false};
    return {NarrowHigh[b - 0x80], NarrowHighAcs[b - 0x80] != ' '};
}

std::uint8_t Cp437Lower(std::uint8_t b)
{
    return LowerTable[b];
}
