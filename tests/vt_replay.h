// A small terminal for replaying what a program wrote, xterm-like: cursor
// addressing and motion, erasing (ED, EL, ECH; erased cells take the current
// background), line feeds with scrolling, automatic margins with xterm's
// delayed wrap, UTF-8 text (or, as xterm in the C locale, bytes: each byte
// from 0x80 up a character of ISO 8859-1), the repeat of the last character
// (REP), colours and attributes (SGR: bold, underline, reverse, 8 and 16
// colours, the 256-colour table, direct colour), and the character sets as
// xterm keeps them: G0 and G1 both ASCII at the start, designated with
// ESC ( and ESC ) ("0" the VT100 line-drawing set, anything else ASCII),
// SO shifting to G1 and SI back to G0. Letters shown from the line-drawing
// set are kept as "acs:" and the letter. Modes (cursor
// visibility, keypad, the alternate screen) and window operations change no
// cell and are passed over; sequences it does not know are passed over too
// and listed in Unknown().
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class VtReplay {
public:
    // A colour is an ANSI number (0-15), a 256-colour table entry (16-255)
    // or 0x1RRGGBB for direct colour; -1 is the terminal's default.
    struct Cell {
        std::string glyph = " ";  // one UTF-8 character
        int fg = -1;
        int bg = -1;
        bool bold = false;
        bool reverse = false;
        bool underline = false;
    };

    explicit VtReplay(int columns = 80, int rows = 25, bool utf8 = true)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)), bottom_(rows - 1),
          utf8_mode_(utf8)
    {
    }

    void Feed(std::string_view bytes)
    {
        for (char c : bytes) Put(static_cast<unsigned char>(c));
    }

    void Put(unsigned char b)
    {
        switch (state_) {
        case State::Ground: Ground(b); break;
        case State::Escape: Escape(b); break;
        case State::Charset:  // the set's name after ESC ( and the like
            if (designating_ == 0) g0_line_drawing_ = b == '0';
            if (designating_ == 1) g1_line_drawing_ = b == '0';
            state_ = State::Ground;
            break;
        case State::Csi: Csi(b); break;
        case State::String:  // OSC, DCS, APC, PM: up to BEL or ESC backslash
            if (b == 0x07) state_ = State::Ground;
            else if (b == 0x1B) state_ = State::StringEscape;
            break;
        case State::StringEscape: state_ = b == '\\' ? State::Ground : State::String; break;
        }
    }

    // Between characters and sequences, not inside one.
    bool AtRest() const { return state_ == State::Ground && utf8_left_ == 0; }

    // The text of a row, 1 to rows, all its columns.
    std::string Row(int row) const
    {
        std::string text;
        for (int c = 0; c < columns_; ++c) text += cells_[Index(row - 1, c)].glyph;
        return text;
    }
    std::vector<std::string> Screen() const
    {
        std::vector<std::string> rows;
        for (int r = 1; r <= rows_; ++r) rows.push_back(Row(r));
        return rows;
    }
    // A cell, 0-based.
    const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
    // How many REP sequences came.
    int Repeats() const { return repeats_; }
    int CursorRow() const { return row_ + 1; }
    int CursorColumn() const { return col_ + 1; }
    const std::vector<std::string>& Unknown() const { return unknown_; }
    // What the terminal sent back (answers to questions), in order.
    const std::string& Answers() const { return answers_; }

private:
    enum class State { Ground, Escape, Charset, Csi, String, StringEscape };

    std::size_t Index(int row, int col) const { return static_cast<std::size_t>(row * columns_ + col); }

    void Ground(unsigned char b)
    {
        if (utf8_left_ > 0) {
            if ((b & 0xC0) == 0x80) {
                utf8_ += static_cast<char>(b);
                if (--utf8_left_ == 0) Print(utf8_);
                return;
            }
            utf8_left_ = 0;
            Print("\xEF\xBF\xBD");  // a broken character, then this byte afresh
        }
        if (b == 0x1B) {
            state_ = State::Escape;
            return;
        }
        if (b < 0x20 || b == 0x7F) {
            Control(b);
            return;
        }
        if (b < 0x80) {
            Print(std::string(1, static_cast<char>(b)));
        } else if (!utf8_mode_) {
            if (b < 0xA0) return;  // C1 controls
            Print(std::string{static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))});
        } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
            utf8_ = std::string(1, static_cast<char>(b));
            utf8_left_ = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
        } else {
            Print("\xEF\xBF\xBD");
        }
    }

    void Control(unsigned char b)
    {
        switch (b) {
        case '\r': col_ = 0; wrap_ = false; break;
        case '\n': case 0x0B: case 0x0C: LineFeed(); break;
        case 0x08: if (col_ > 0) --col_; wrap_ = false; break;
        case '\t': col_ = std::min(columns_ - 1, (col_ / 8 + 1) * 8); break;
        case 0x0E: shifted_ = true; break;   // SO: G1
        case 0x0F: shifted_ = false; break;  // SI: G0
        default: break;  // BEL and the rest move nothing here
        }
    }

    void Print(const std::string& glyph)
    {
        if (wrap_) {
            col_ = 0;
            LineFeed();
        }
        Cell& cell = cells_[Index(row_, col_)];
        cell = pen_;
        const bool line_drawing = shifted_ ? g1_line_drawing_ : g0_line_drawing_;
        cell.glyph = line_drawing && glyph.size() == 1 && glyph[0] >= 0x5F ? "acs:" + glyph : glyph;
        last_ = glyph;
        if (col_ + 1 < columns_) ++col_;
        else wrap_ = true;
    }

    void LineFeed()
    {
        wrap_ = false;
        if (row_ == bottom_) ScrollUp(top_, bottom_);
        else if (row_ < rows_ - 1) ++row_;
    }

    void ReverseIndex()
    {
        wrap_ = false;
        if (row_ == top_) {
            for (int r = bottom_; r > top_; --r)
                for (int c = 0; c < columns_; ++c) cells_[Index(r, c)] = cells_[Index(r - 1, c)];
            Erase(top_, 0, top_, columns_ - 1);
        } else if (row_ > 0) {
            --row_;
        }
    }

    void ScrollUp(int top, int bottom)
    {
        for (int r = top; r < bottom; ++r)
            for (int c = 0; c < columns_; ++c) cells_[Index(r, c)] = cells_[Index(r + 1, c)];
        Erase(bottom, 0, bottom, columns_ - 1);
    }

    // Blanks from (row1, col1) to (row2, col2) in reading order.
    void Erase(int row1, int col1, int row2, int col2)
    {
        for (int r = row1; r <= row2; ++r)
            for (int c = r == row1 ? col1 : 0; c <= (r == row2 ? col2 : columns_ - 1); ++c) cells_[Index(r, c)] = Blank();
    }

    Cell Blank() const
    {
        Cell blank;
        blank.bg = pen_.bg;
        return blank;
    }

    void Escape(unsigned char b)
    {
        state_ = State::Ground;
        switch (b) {
        case '[': state_ = State::Csi; params_.clear(); return;
        case ']': case 'P': case '_': case '^': state_ = State::String; return;
        case '(': case ')': case '*': case '+':
            state_ = State::Charset;
            designating_ = b - '(';
            return;
        case '7': saved_row_ = row_; saved_col_ = col_; return;
        case '8': MoveTo(saved_row_, saved_col_); return;
        case 'D': LineFeed(); return;
        case 'E': col_ = 0; LineFeed(); return;
        case 'M': ReverseIndex(); return;
        case 'c': *this = VtReplay(columns_, rows_, utf8_mode_); return;
        case '=': case '>': case '\\': return;  // keypad modes; a string's end
        default: unknown_.push_back(std::string("ESC ") + static_cast<char>(b)); return;
        }
    }

    void MoveTo(int row, int col)
    {
        row_ = std::clamp(row, 0, rows_ - 1);
        col_ = std::clamp(col, 0, columns_ - 1);
        wrap_ = false;
    }

    std::vector<int> Params() const
    {
        std::vector<int> values{0};
        for (char c : params_) {
            if (c == ';' || c == ':') values.push_back(0);
            else if (c >= '0' && c <= '9' && values.back() < 100000) values.back() = values.back() * 10 + (c - '0');
        }
        return values;
    }

    // The n-th parameter, or the default when it is missing or 0.
    int Param(std::size_t n, int otherwise) const
    {
        const std::vector<int> values = Params();
        return n < values.size() && values[n] != 0 ? values[n] : otherwise;
    }

    void SelectGraphicRendition()
    {
        const std::vector<int> p = Params();
        for (std::size_t k = 0; k < p.size(); ++k) {
            const int v = p[k];
            if (v == 0) pen_ = Cell{};
            else if (v == 1) pen_.bold = true;
            else if (v == 4) pen_.underline = true;
            else if (v == 7) pen_.reverse = true;
            else if (v == 22) pen_.bold = false;
            else if (v == 24) pen_.underline = false;
            else if (v == 27) pen_.reverse = false;
            else if (v >= 30 && v <= 37) pen_.fg = v - 30;
            else if (v == 39) pen_.fg = -1;
            else if (v >= 40 && v <= 47) pen_.bg = v - 40;
            else if (v == 49) pen_.bg = -1;
            else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
            else if (v >= 100 && v <= 107) pen_.bg = v - 100 + 8;
            else if ((v == 38 || v == 48) && k + 1 < p.size()) {
                int colour = -1;
                if (p[k + 1] == 5 && k + 2 < p.size()) {
                    colour = p[k + 2];
                    k += 2;
                } else if (p[k + 1] == 2 && k + 4 < p.size()) {
                    colour = 0x1000000 | p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
                    k += 4;
                }
                (v == 38 ? pen_.fg : pen_.bg) = colour;
            }
        }
    }

    void Csi(unsigned char b)
    {
        if (b < 0x40 || b > 0x7E) {
            if (b == 0x1B) state_ = State::Escape;  // cancelled
            else if (b >= 0x20) params_ += static_cast<char>(b);
            return;
        }
        state_ = State::Ground;
        const bool plain = params_.empty() || (params_[0] >= '0' && params_[0] <= ';');
        const bool intermediate = !params_.empty() && params_.back() >= 0x20 && params_.back() <= 0x2F;
        if (!plain || intermediate) {
            // Private and intermediate forms (DEC modes, cursor style, ...)
            // change no character.
            if (b != 'h' && b != 'l' && b != 'q' && b != 'p' && b != 'm' && b != 'n' && b != 'c')
                unknown_.push_back("CSI " + params_ + static_cast<char>(b));
            return;
        }
        switch (b) {
        case 'H': case 'f': MoveTo(Param(0, 1) - 1, Param(1, 1) - 1); break;
        case 'A': MoveTo(row_ - Param(0, 1), col_); break;
        case 'B': case 'e': MoveTo(row_ + Param(0, 1), col_); break;
        case 'C': case 'a': MoveTo(row_, col_ + Param(0, 1)); break;
        case 'D': MoveTo(row_, col_ - Param(0, 1)); break;
        case 'E': MoveTo(row_ + Param(0, 1), 0); break;
        case 'F': MoveTo(row_ - Param(0, 1), 0); break;
        case 'G': case '`': MoveTo(row_, Param(0, 1) - 1); break;
        case 'd': MoveTo(Param(0, 1) - 1, col_); break;
        case 'J':
            switch (Param(0, 0)) {
            case 0: Erase(row_, col_, rows_ - 1, columns_ - 1); break;
            case 1: Erase(0, 0, row_, col_); break;
            default: Erase(0, 0, rows_ - 1, columns_ - 1); break;
            }
            break;
        case 'K':
            switch (Param(0, 0)) {
            case 0: Erase(row_, col_, row_, columns_ - 1); break;
            case 1: Erase(row_, 0, row_, col_); break;
            default: Erase(row_, 0, row_, columns_ - 1); break;
            }
            break;
        case 'X': Erase(row_, col_, row_, std::min(columns_ - 1, col_ + Param(0, 1) - 1)); break;
        case 'b':  // REP: the last character again
            ++repeats_;
            for (int i = Param(0, 1); i > 0 && !last_.empty(); --i) Print(last_);
            break;
        case 'r':
            top_ = std::clamp(Param(0, 1) - 1, 0, rows_ - 1);
            bottom_ = std::clamp(Param(1, rows_) - 1, top_, rows_ - 1);
            MoveTo(0, 0);
            break;
        case 's': saved_row_ = row_; saved_col_ = col_; break;
        case 'u': MoveTo(saved_row_, saved_col_); break;
        case 'm': SelectGraphicRendition(); break;
        case 'n':  // a device status report; 6 asks where the cursor is
            if (Param(0, 0) == 6) answers_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "R";
            break;
        case 'h': case 'l': case 't': case 'c': break;  // no cell changes
        default: unknown_.push_back("CSI " + params_ + static_cast<char>(b)); break;
        }
    }

    std::string answers_;
    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    int row_ = 0;
    int col_ = 0;
    bool wrap_ = false;  // the last column was written: the next character wraps
    int top_ = 0;
    int bottom_;
    int saved_row_ = 0;
    int saved_col_ = 0;
    State state_ = State::Ground;
    std::string params_;
    std::string utf8_;
    int utf8_left_ = 0;
    std::string last_;  // the last character printed, for REP
    int repeats_ = 0;
    Cell pen_;  // the colours and attributes of what is printed next
    bool utf8_mode_ = true;
    bool shifted_ = false;  // SO: G1 is in use
    bool g0_line_drawing_ = false;
    bool g1_line_drawing_ = false;
    int designating_ = 0;  // 0-3: which of G0-G3 the set named next is for
    std::vector<std::string> unknown_;
};
