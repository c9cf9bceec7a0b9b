// What a terminal should show for a cell buffer, checked against the cells
// of the terminal model after replaying the renderer's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "platform/screen_renderer.h"
#include "platform/term_caps.h"
#include "platform/term_colors.h"
#include "platform/video.h"
#include "tests/vt_replay.h"

// The colour a cell of a PC colour should show at a colour depth, as the
// terminal model records it.
inline int ShownColor(ColorDepth depth, int pc)
{
    switch (depth) {
    case ColorDepth::Eight: return AnsiColor(pc & 7);
    case ColorDepth::EightBright:
    case ColorDepth::Sixteen: return AnsiColor(pc);
    case ColorDepth::Table256: return PcTable256()[static_cast<std::size_t>(pc)];
    case ColorDepth::Direct: return static_cast<int>(0x1000000 | VgaPalette[static_cast<std::size_t>(pc)]);
    case ColorDepth::Mono: break;
    }
    return -1;
}

// The glyph a character should show as: its Unicode character in a UTF-8
// locale; otherwise a letter of the line-drawing set where the terminal has
// it, or the plain ASCII stand-in.
inline std::string ShownGlyph(const TermCaps& caps, std::uint8_t ch)
{
    if (caps.utf8) return std::string(Cp437Utf8(ch));
    const NarrowGlyph g = Cp437Narrow(ch);
    if (!g.acs) return std::string(1, g.ch);
    if (!caps.smacs.empty() && caps.acs_map[static_cast<std::size_t>(g.ch & 0x7F)] == g.ch)
        return std::string("acs:") + g.ch;
    return {};  // some ASCII stand-in
}

// Checks that the terminal shows rows 1 to `rows` of the cell buffer, from
// the origin (0-based terminal column and row of the screen's top left).
inline void ExpectShows(const VtReplay& t, const CellBuffer& cells, ColorDepth depth, int ox = 0, int oy = 0,
                        const TermCaps* caps = nullptr, int rows = ScreenRows)
{
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < ScreenColumns; ++col) {
            const std::uint8_t ch = cells[static_cast<std::size_t>(row * 80 + col) * 2];
            const std::uint8_t attr = cells[static_cast<std::size_t>(row * 80 + col) * 2 + 1];
            const auto& cell = t.At(row + oy, col + ox);
            const std::string at = "at " + std::to_string(col + 1) + "," + std::to_string(row + 1);
            const bool blank = ch == 0 || ch == ' ' || ch == 0xFF;  // its foreground cannot be seen
            if (blank && cell.glyph == " ") {
                // Erased, or written as a space: the same on the glass.
            } else if (caps == nullptr) {
                ASSERT_EQ(cell.glyph, std::string(Cp437Utf8(ch))) << at;
            } else {
                const std::string want = ShownGlyph(*caps, ch);
                if (want.empty()) {
                    ASSERT_TRUE(cell.glyph.size() == 1 && static_cast<unsigned char>(cell.glyph[0]) < 0x80)
                        << at << ": an ASCII stand-in, not " << cell.glyph;
                } else {
                    ASSERT_EQ(cell.glyph, want) << at;
                }
            }
            if (depth == ColorDepth::Mono) {
                const MonoLook m = MonoStyle(attr);
                ASSERT_EQ(cell.reverse, m.reverse) << at;
                if (!blank) {
                    ASSERT_EQ(cell.bold, m.bold) << at;
                }
                continue;
            }
            if (!blank) {
                ASSERT_EQ(cell.fg, ShownColor(depth, attr & 15)) << at;
                ASSERT_EQ(cell.bold, depth == ColorDepth::Eight && (attr & 8) != 0) << at;
            }
            ASSERT_EQ(cell.bg, ShownColor(depth, (attr >> 4) & 7)) << at;
        }
}
