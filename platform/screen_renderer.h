// Brings a terminal from what it shows to the cell buffer, sending only the
// cells that changed. It writes no bytes itself: it returns them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/term_caps.h"
#include "platform/term_colors.h"
#include "platform/video.h"

// How an attribute byte looks on a terminal without colours.
struct MonoLook {
    bool bold = false;
    bool reverse = false;
    bool underline = false;
};
MonoLook MonoStyle(std::uint8_t attr);

// The ANSI colour number of a PC colour (blue and red, cyan and brown swap).
int AnsiColor(int pc_color);

class ScreenRenderer {
public:
    ScreenRenderer(const TermCaps& caps, ColorDepth depth) : caps_(caps), depth_(depth) {}

    // The terminal's size; forgets what it shows.
    void Resize(int columns, int rows);
    // Row 25 carries nothing but the shaded background on any screen, and
    // row 24 nothing but that and the QuickHelp box's shadow, so a terminal
    // of 24 rows shows rows 1 to 24 and one of 23 (tmux's status line in a
    // terminal of 24) rows 1 to 23.
    static constexpr int MinRows = ScreenRows - 2;
    bool TooSmall() const { return cols_ < ScreenColumns || rows_ < MinRows; }
    // The rows of the screen the terminal shows: 25, or as many as it has.
    int ShownRows() const { return rows_ >= ScreenRows ? ScreenRows : rows_; }
    // Where row 1, column 1 of the screen stands on the terminal (0-based).
    int OriginColumn() const { return origin_x_; }
    int OriginRow() const { return origin_y_; }
    bool Monochrome() const { return depth_ == ColorDepth::Mono; }

    // Whether the terminal is sent UTF-8, or ASCII and its line-drawing set;
    // settled once the terminal has been asked, before the first frame.
    void SetUtf8(bool utf8);
    const TermCaps& Caps() const { return caps_; }

    // Whether Begin turns click reporting on (and End off again).
    void SetMouse(bool on) { mouse_ = on; }
    bool Mouse() const { return mouse_; }

    // Bytes that take the terminal over (alternate screen, keypad, the
    // line-drawing set, cursor off, click reporting, bracketed paste) and
    // give it back. Begin
    // is sent again whenever the terminal may have been used by another
    // program (after a stop).
    std::string Begin();
    std::string End() const;

    // Bytes that make the terminal show cells and the cursor.
    std::string Update(const CellBuffer& cells, bool cursor_visible, int cursor_column, int cursor_row);

    // A line of cells as plain text for the terminal's normal screen, without
    // trailing blanks.
    std::string PlainRow(const CellBuffer& cells, int row) const;

private:
    struct Pen {
        int fg = -1;
        int bg = -1;
        bool bold = false;
        bool reverse = false;
        bool underline = false;
        int acs = -1;  // -1 unknown, 0 off, 1 on
    };
    // A colour as the depth sends it: an ANSI number (0-15), a 256-colour
    // table entry, or 0xRRGGBB; -1 for none.
    struct Look {
        int fg = -1;
        int bg = -1;
        bool bold = false;
        bool reverse = false;
        bool underline = false;
        bool operator==(const Look&) const = default;
    };

    Look LookOf(std::uint8_t attr) const;
    void SetLook(std::string& out, const Look& want);
    void SetColors(std::string& out, const Look& want);
    void PutGlyph(std::string& out, std::uint8_t ch);
    void MoveCursor(std::string& out, int row, int column);  // 0-based terminal position
    void ClearAll(std::string& out);
    std::size_t GlyphCost(std::uint8_t ch) const;

    TermCaps caps_;
    ColorDepth depth_;
    bool mouse_ = false;
    int cols_ = ScreenColumns;
    int rows_ = ScreenRows;
    int origin_x_ = 0;
    int origin_y_ = 0;
    bool valid_ = false;                  // shown_ matches the terminal
    bool notice_shown_ = false;
    std::vector<std::uint16_t> shown_ = std::vector<std::uint16_t>(ScreenColumns * ScreenRows, 0xFFFF);
    Pen pen_;
    int cur_row_ = -1;                    // -1 when unknown
    int cur_col_ = -1;
    int cursor_state_ = -1;               // -1 unknown, 0 hidden, 1 shown
};
