/*
 * Turns a buffer of character/attribute cell pairs into the bytes that bring a terminal up to
 * date. It keeps in shown_ what it last sent, so that only changed cells go out. Begin takes the
 * terminal over and resets the tracked state. Update groups each shown row's changed cells into
 * spans and sends each cell through MoveCursor, SetLook (attributes, then SetColors) and PutGlyph,
 * while pen_, cur_row_/cur_col_ and cursor_state_ remember the terminal's current modes so that
 * settings already in force are not sent again. Resize and SetUtf8 mark everything invalid, so the
 * next Update clears and redraws in full.
 */
#include "platform/screen_renderer.h"

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"
#include "platform/mouse.h"

namespace {


// Each cell takes two bytes, character first and attribute second, packed here into one 16-bit
// value with the attribute in the high byte so that a cell compares with shown_ in one step:
// character 0x41 with attribute 0x1F at index 3 reads bytes 6 and 7 and gives 0x1F41.
std::uint16_t CellValue(const CellBuffer& cells, int index)
{
    const auto i = static_cast<std::size_t>(index) * 2;
    return static_cast<std::uint16_t>(cells[i] | (cells[i + 1] << 8));
}

// The three byte values treated as empty space, both when trailing blanks are trimmed and when
// they are erased.
bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// A plain ASCII character for a VT100 line-drawing letter, for terminals
// that have no alternate character set.
char AcsFallback(char letter)
{
    // Corners, tees and the cross all become '+'; a letter not listed passes through unchanged.
    switch (letter) {
        case 'q': return '-';
        case 'x': return '|';
        case 'a': return '#';
        case 'f': return '\'';
        case 'g': return '#';
        case '~': return 'o';
        case 'l': case 'k': case 'm': case 'j':
        case 't': case 'u': case 'w': case 'v': case 'n': return '+';
        default: return letter;
    }
}

// Used for plain text, which never switches character sets, so a line-drawing glyph always takes
// its ASCII fallback here.
char NarrowAscii(std::uint8_t ch)
{
    const NarrowGlyph g = Cp437Narrow(ch);
    return g.acs ? AcsFallback(g.ch) : g.ch;
}

}  // namespace

// The low nibble is the foreground (8 and up bright) and bits 4-6 the background; bit 7 is
// ignored. Attribute 0x2F gives fg 15 on bg 2, so bold and reverse; 0x30 gives fg 0 on bg 3, so
// underline only; 0x0E gives fg 14 on black, so bold and reverse.
MonoLook MonoStyle(std::uint8_t attr)
{
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    // Without colours the program's light backgrounds (green bars, grey
    // panels) turn into reverse video, the cyan fields are underlined, and a
    // colour on black (a selected field value) is reversed too, so every
    // highlight still stands out.
    MonoLook look;
    look.bold = fg >= 9;
    const bool grey_or_black_text = fg == 0 || fg == 7 || fg == 8 || fg == 15;
    look.reverse = bg == 2 || bg == 7 || (bg == 0 && !grey_or_black_text);
    look.underline = bg == 3 && fg < 8;
    return look;
}

// The bright bit 8 passes through and the low three bits go through the table: PC 1 becomes 4, and
// PC 12 becomes base[4] + 8 = 9.
int AnsiColor(int pc_color)
{
    static constexpr int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[pc_color & 7] + (pc_color & 8);
}

// Centres the screen; in a dimension where the terminal is smaller the origin stays 0 instead of
// going negative. A 100x30 terminal puts the origin at column 10, row 2. Clearing valid_ and
// notice_shown_ makes the next Update redraw in full or show the notice afresh.
void ScreenRenderer::Resize(int columns, int rows)
{
    cols_ = columns;
    rows_ = rows;
    origin_x_ = std::max(0, (cols_ - ScreenColumns) / 2);
    origin_y_ = std::max(0, (rows_ - ScreenRows) / 2);
    valid_ = false;
    notice_shown_ = false;
}

// Forgets the alternate-set state, since UTF-8 output never switches sets while ASCII output must
// send smacs or rmacs explicitly. It then forces a full redraw in the new encoding.
void ScreenRenderer::SetUtf8(bool utf8)
{
    caps_.utf8 = utf8;
    pen_.acs = -1;
    valid_ = false;
    notice_shown_ = false;
}

// Every tracked state is reset because another program may have changed the terminal;
// cursor_state_ 0 matches the civis sent below.
std::string ScreenRenderer::Begin()
{
    valid_ = false;
    notice_shown_ = false;
    cursor_state_ = 0;
    pen_ = Pen{};
    // enacs designates the line-drawing set as the alternate one that smacs
    // shifts to: xterm, VT100s and PuTTY start with ASCII there.
    std::string out = caps_.smcup + caps_.enacs + caps_.smkx + caps_.civis;
    out += caps_.paste_on;
    if (mouse_) out += MouseOn;
    return out;
}

// Undoes what Begin turned on and resets the attributes. rmacs goes only in ASCII mode, where the
// alternate set may still be on; without rmcup the screen is cleared instead.
std::string ScreenRenderer::End() const
{
    std::string out(mouse_ ? MouseOff : std::string_view{});
    out += caps_.paste_off;
    out += caps_.sgr0;
    if (!caps_.utf8) out += caps_.rmacs;
    out += caps_.rmkx;
    out += caps_.cnorm;
    out += caps_.rmcup.empty() ? caps_.clear : caps_.rmcup;
    return out;
}

// Eight turns the bright bit into bold, since only eight colours exist; EightBright and Sixteen
// send the full 0-15 number; Table256 and Direct send table entries and RGB values. Mono leaves
// both colours at -1, so SetColors sends none. The background has three bits and is never bright.
ScreenRenderer::Look ScreenRenderer::LookOf(std::uint8_t attr) const
{
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    Look look;
    switch (depth_) {
    case ColorDepth::Mono: {
        const MonoLook m = MonoStyle(attr);
        look.bold = m.bold;
        look.reverse = m.reverse;
        look.underline = m.underline;
        break;
    }
    case ColorDepth::Eight:
        look.fg = AnsiColor(fg & 7);
        look.bold = (fg & 8) != 0;
        look.bg = AnsiColor(bg);
        break;
    case ColorDepth::EightBright:
    case ColorDepth::Sixteen:
        look.fg = AnsiColor(fg);
        look.bg = AnsiColor(bg);
        break;
    case ColorDepth::Table256:
        look.fg = PcTable256()[static_cast<std::size_t>(fg)];
        look.bg = PcTable256()[static_cast<std::size_t>(bg)];
        break;
    case ColorDepth::Direct:
        look.fg = static_cast<int>(VgaPalette[static_cast<std::size_t>(fg)]);
        look.bg = static_cast<int>(VgaPalette[static_cast<std::size_t>(bg)]);
        break;
    }
    return look;
}

void ScreenRenderer::SetLook(std::string& out, const Look& want)
{
    // Attributes can be turned off only all together, so dropping any of bold, reverse or
    // underline sends sgr0 and starts from a blank pen. That also resets the colours to -1, so
    // SetColors sends them again. The alternate-set state survives only in UTF-8 mode; otherwise
    // it becomes unknown and the next glyph sends smacs or rmacs again.
    if ((pen_.bold && !want.bold) || (pen_.reverse && !want.reverse) || (pen_.underline && !want.underline)) {
        out += caps_.sgr0;
        const int acs = pen_.acs;
        pen_ = Pen{};
        pen_.acs = caps_.utf8 ? acs : -1;
    }
    if (want.bold && !pen_.bold) {
        out += caps_.bold;
        pen_.bold = true;
    }
    if (want.reverse && !pen_.reverse) {
        out += caps_.rev;
        pen_.reverse = true;
    }
    if (want.underline && !pen_.underline) {
        out += caps_.smul;
        pen_.underline = true;
    }
    SetColors(out, want);
}

void ScreenRenderer::SetColors(std::string& out, const Look& want)
{
    // Only a colour that differs from the pen is sent; a want of -1 leaves that colour alone.
    const bool fg = want.fg >= 0 && want.fg != pen_.fg;
    const bool bg = want.bg >= 0 && want.bg != pen_.bg;
    if (!fg && !bg) return;
    // Eight and Sixteen index terminfo's setaf/setab strings by ANSI number; the eight set_bg
    // entries cover the three-bit background.
    if (depth_ == ColorDepth::Eight || depth_ == ColorDepth::Sixteen) {
        // The terminal's own colours, in the form its terminfo entry gives.
        if (fg) out += caps_.set_fg[static_cast<std::size_t>(want.fg)];
        if (bg) out += caps_.set_bg[static_cast<std::size_t>(want.bg)];
    } else {
        // ECMA-48 colour selections, foreground and background in one.
        std::string sgr = "\x1b[";
        // Adds ';' before a part once anything follows the two-byte introducer. In EightBright,
        // foreground 11 and background 4 give ESC [93;44m.
        const auto add = [&sgr](const std::string& part) {
            if (sgr.size() > 2) sgr += ';';
            sgr += part;
        };
        // 0x1020FF becomes "16;32;255".
        const auto rgb = [](int v) {
            return std::to_string((v >> 16) & 0xFF) + ';' + std::to_string((v >> 8) & 0xFF) + ';' +
                   std::to_string(v & 0xFF);
        };
        if (depth_ == ColorDepth::EightBright) {
            if (fg) add(want.fg < 8 ? "3" + std::to_string(want.fg) : "9" + std::to_string(want.fg - 8));
            if (bg) add("4" + std::to_string(want.bg));
        } else if (depth_ == ColorDepth::Table256) {
            if (fg) add("38;5;" + std::to_string(want.fg));
            if (bg) add("48;5;" + std::to_string(want.bg));
        } else {
            if (fg) add("38;2;" + rgb(want.fg));
            if (bg) add("48;2;" + rgb(want.bg));
        }
        out += sgr;
        out += 'm';
    }
    if (fg) pen_.fg = want.fg;
    if (bg) pen_.bg = want.bg;
}

// Bytes one glyph takes when sent, weighed against a cursor move when a gap is bridged and against
// a repeat.
std::size_t ScreenRenderer::GlyphCost(std::uint8_t ch) const
{
    return caps_.utf8 ? Cp437Utf8(ch).size() : 1;
}

void ScreenRenderer::PutGlyph(std::string& out, std::uint8_t ch)
{
    if (caps_.utf8) {
        out += Cp437Utf8(ch);
        return;
    }
    const NarrowGlyph g = Cp437Narrow(ch);
    // In ASCII mode a line-drawing glyph uses the terminal's acsc byte when both that byte and
    // smacs exist, switching sets only if pen_.acs is not already on. Otherwise the set is
    // switched back and the ASCII fallback is written.
    const char mapped = g.acs ? caps_.acs_map[static_cast<std::size_t>(g.ch & 0x7F)] : 0;
    if (mapped != 0 && !caps_.smacs.empty()) {
        if (pen_.acs != 1) {
            out += caps_.smacs;
            pen_.acs = 1;
        }
        out += mapped;
        return;
    }
    if (pen_.acs != 0) {
        out += caps_.rmacs;
        pen_.acs = 0;
    }
    out += g.acs ? AcsFallback(g.ch) : g.ch;
}

void ScreenRenderer::MoveCursor(std::string& out, int row, int column)
{
    // A position of -1 never matches, so an unknown cursor always gets a move.
    if (row == cur_row_ && column == cur_col_) return;
    out += caps_.MoveTo(row, column);
    cur_row_ = row;
    cur_col_ = column;
}

// sgr0 resets the pen, and clear homes the cursor, recorded as 0,0; shown_ is filled with 0xFFFF
// so that the cells compare as changed and are drawn again.
void ScreenRenderer::ClearAll(std::string& out)
{
    out += caps_.sgr0;
    const int acs = pen_.acs;
    pen_ = Pen{};
    pen_.acs = caps_.utf8 ? acs : -1;
    out += caps_.clear;
    cur_row_ = 0;
    cur_col_ = 0;
    std::fill(shown_.begin(), shown_.end(), std::uint16_t{0xFFFF});
}

std::string ScreenRenderer::Update(const CellBuffer& cells, bool cursor_visible, int cursor_column, int cursor_row)
{
    std::string out;
    // A terminal that is too small gets the notice once; later calls return nothing until Resize
    // or SetUtf8 clears notice_shown_. Setting valid_ to false makes the first frame after that a
    // full redraw.
    if (TooSmall()) {
        if (!notice_shown_) {
            ClearAll(out);
            const std::string notice = "ZazIze needs a terminal of at least 80x23; this one is " +
                                       std::to_string(cols_) + "x" + std::to_string(rows_) +
                                       ". Please enlarge it, or press Ctrl+C to leave without saving.";
            // Word-wrapped to the width, short of the last column.
            const std::size_t width = static_cast<std::size_t>(std::max(cols_ - 1, 1));
            std::size_t at = 0;
            for (int row = 0; row < rows_ && at < notice.size(); ++row) {
                std::size_t len = std::min(width, notice.size() - at);
                if (at + len < notice.size()) {
                    // When the rest does not fit, the line breaks at the last space within reach;
                    // searching from at+len lets a space just past the width end the line at
                    // exactly the width. A space at the piece's start is not used, so a word
                    // longer than the width is cut.
                    const std::size_t space = notice.rfind(' ', at + len);
                    if (space != std::string::npos && space > at) len = space - at;
                }
                out += caps_.MoveTo(row, 0);
                out += notice.substr(at, len);
                at += len;
                while (at < notice.size() && notice[at] == ' ') ++at;
            }
            // The notice leaves the cursor at an untracked place.
            cur_row_ = cur_col_ = -1;
            if (cursor_state_ != 0) {
                out += caps_.civis;
                cursor_state_ = 0;
            }
            notice_shown_ = true;
            valid_ = false;
        }
        return out;
    }
    if (!valid_) {
        ClearAll(out);
        valid_ = true;
    }

    // Erasing is used only where erased cells take the current background (bce). In mono the look
    // rests on reverse and underline rather than on a background colour, so erasing is not used
    // there.
    const bool can_erase = caps_.bce && depth_ != ColorDepth::Mono && !caps_.ech_format.empty();
    // A move to the middle of the screen stands for the cost of a typical cursor move, against
    // which gaps of unchanged cells are weighed.
    const std::size_t move_cost = caps_.MoveTo(origin_y_ + 12, origin_x_ + 40).size();

    const int shown_rows = ShownRows();
    for (int row = 0; row < shown_rows; ++row) {
        const int base = row * ScreenColumns;
        int col = 0;
        while (col < ScreenColumns) {
            if (shown_[static_cast<std::size_t>(base + col)] == CellValue(cells, base + col)) {
                ++col;
                continue;
            }
            // A span of changed cells; short stretches of unchanged cells
            // between changes are sent again when that is cheaper than a move.
            const int start = col;
            int end = col;  // last changed cell of the span
            int probe = col + 1;
            while (probe < ScreenColumns) {
                if (shown_[static_cast<std::size_t>(base + probe)] != CellValue(cells, base + probe)) {
                    end = probe++;
                    continue;
                }
                int next = probe;
                // Each unchanged cell costs its glyph bytes, plus 8 when its attribute differs
                // from that of the span's last changed cell. The span stops at a gap that costs as
                // much as a move or that runs to the row's end. With a move costing 8 bytes, a gap
                // of three ASCII cells in the same attribute (cost 3) is rewritten and the span
                // goes on.
                std::size_t gap_cost = 0;
                while (next < ScreenColumns &&
                       shown_[static_cast<std::size_t>(base + next)] == CellValue(cells, base + next)) {
                    gap_cost += GlyphCost(cells[static_cast<std::size_t>(base + next) * 2]);
                    if (cells[static_cast<std::size_t>(base + next) * 2 + 1] !=
                        cells[static_cast<std::size_t>(base + end) * 2 + 1])
                        gap_cost += 8;
                    ++next;
                }
                if (next >= ScreenColumns || gap_cost >= move_cost) break;
                probe = next;
            }

            // Trailing blanks of one attribute are erased rather than written.
            int erase = 0;
            if (can_erase) {
                const std::uint8_t end_attr = cells[static_cast<std::size_t>(base + end) * 2 + 1];
                // Counts blanks backwards from the span's end that share the end cell's attribute.
                // Fewer than five are written out as usual; with 12 such blanks, the cells up to
                // end - 12 are written and 12 are erased.
                int k = end;
                while (k >= start && IsBlank(cells[static_cast<std::size_t>(base + k) * 2]) &&
                       cells[static_cast<std::size_t>(base + k) * 2 + 1] == end_attr)
                    --k;
                erase = end - k;
                if (erase < 5) erase = 0;
            }

            const int term_row = origin_y_ + row;
            // Writing the last cell would scroll a terminal that wraps at once.
            const auto scrolls = [&](int c) {
                // A terminal with automatic margins but no deferred wrap scrolls when the
                // bottom-right cell is written, so that cell is skipped.
                return caps_.am && !caps_.xenl && term_row == rows_ - 1 && origin_x_ + c == cols_ - 1;
            };
            const auto cell = [&](int c) { return CellValue(cells, base + c); };
            MoveCursor(out, term_row, origin_x_ + start);
            for (int c = start; c <= end - erase;) {
                const int term_col = origin_x_ + c;
                const std::uint8_t ch = cells[static_cast<std::size_t>(base + c) * 2];
                const std::uint8_t attr = cells[static_cast<std::size_t>(base + c) * 2 + 1];
                // shown_ is updated before the skip, so the skipped corner does not count as
                // changed on every frame.
                shown_[static_cast<std::size_t>(base + c)] = cell(c);
                if (scrolls(c)) {
                    ++c;
                    continue;
                }
                if (cur_row_ != term_row || cur_col_ != term_col) MoveCursor(out, term_row, term_col);
                SetLook(out, LookOf(attr));
                PutGlyph(out, ch);
                // After the last column the cursor's place differs between terminals, so it
                // becomes unknown and the next cell forces a move.
                if (++cur_col_ >= cols_) cur_row_ = cur_col_ = -1;
                ++c;
                // A run of the same cell after it: the character is repeated
                // by the terminal when saying so is shorter than the run.
                if (caps_.rep_format.empty() || cur_col_ < 0) continue;
                if (GlyphCost(ch) > 1 && !caps_.rep_multibyte) continue;
                int more = 0;
                while (c + more <= end - erase && cell(c + more) == cell(c - 1) && !scrolls(c + more)) ++more;
                if (more == 0) continue;
                const std::string repeat = caps_.RepeatLast(more);
                if (repeat.empty() || repeat.size() >= static_cast<std::size_t>(more) * GlyphCost(ch)) continue;
                out += repeat;
                for (int k = 0; k < more; ++k) shown_[static_cast<std::size_t>(base + c + k)] = cell(c + k);
                c += more;
                cur_col_ += more;
                if (cur_col_ >= cols_) cur_row_ = cur_col_ = -1;
            }
            // Erasing does not move the cursor, so cur_row_/cur_col_ stay at the first erased cell
            // where MoveCursor put them. SetLook first gives the erased cells the right
            // background.
            if (erase > 0) {
                const int first = end - erase + 1;
                MoveCursor(out, term_row, origin_x_ + first);
                SetLook(out, LookOf(cells[static_cast<std::size_t>(base + end) * 2 + 1]));
                out += caps_.EraseChars(erase);
                for (int c = first; c <= end; ++c)
                    shown_[static_cast<std::size_t>(base + c)] = CellValue(cells, base + c);
            }
            col = end + 1;
        }
    }

    // cursor_row and cursor_column are 1-based screen positions. A cursor on a row the terminal
    // does not show, such as row 25 on a 24-row terminal, is hidden.
    if (cursor_visible && cursor_row <= shown_rows) {
        MoveCursor(out, origin_y_ + cursor_row - 1, origin_x_ + cursor_column - 1);
        if (cursor_state_ != 1) {
            out += caps_.cnorm;
            cursor_state_ = 1;
        }
    } else if (cursor_state_ != 0) {
        out += caps_.civis;
        cursor_state_ = 0;
    }
    return out;
}

std::string ScreenRenderer::PlainRow(const CellBuffer& cells, int row) const
{
    std::string text;
    // row is 1-based. The last non-blank cell is found first, so trailing blanks are dropped; a
    // blank inside the line becomes a space, attributes are ignored, and an all-blank row gives
    // "".
    int last = -1;
    for (int c = 0; c < ScreenColumns; ++c)
        if (!IsBlank(cells[static_cast<std::size_t>((row - 1) * ScreenColumns + c) * 2])) last = c;
    for (int c = 0; c <= last; ++c) {
        const std::uint8_t ch = cells[static_cast<std::size_t>((row - 1) * ScreenColumns + c) * 2];
        if (caps_.utf8) {
            text += IsBlank(ch) ? std::string_view(" ") : Cp437Utf8(ch);
        } else {
            text += IsBlank(ch) ? ' ' : NarrowAscii(ch);
        }
    }
    return text;
}
