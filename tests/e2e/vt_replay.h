// A small text-only terminal for replaying what a program wrote: it follows
// the characters on an xterm-like screen and nothing else. Cursor addressing
// and motion, erasing (ED, EL, ECH), line feeds with scrolling, automatic
// margins with xterm's delayed wrap, UTF-8 text. Colours and attributes
// (SGR), modes (cursor visibility, keypad, the alternate screen) and window
// operations change no character and are passed over; sequences it does not
// know are passed over too and listed in Unknown().
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class VtReplay {
public:
    explicit VtReplay(int columns = 80, int rows = 25)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows), " "), bottom_(rows - 1)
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
        case State::Charset: state_ = State::Ground; break;  // ESC ( B and the like: the set's name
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
        for (int c = 0; c < columns_; ++c) text += cells_[Index(row - 1, c)];
        return text;
    }
    std::vector<std::string> Screen() const
    {
        std::vector<std::string> rows;
        for (int r = 1; r <= rows_; ++r) rows.push_back(Row(r));
        return rows;
    }
    int CursorRow() const { return row_ + 1; }
    int CursorColumn() const { return col_ + 1; }
    const std::vector<std::string>& Unknown() const { return unknown_; }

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
        default: break;  // BEL, SO, SI and the rest move nothing here
        }
    }

    void Print(const std::string& glyph)
    {
        if (wrap_) {
            col_ = 0;
            LineFeed();
        }
        cells_[Index(row_, col_)] = glyph;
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
            for (int c = r == row1 ? col1 : 0; c <= (r == row2 ? col2 : columns_ - 1); ++c) cells_[Index(r, c)] = " ";
    }

    void Escape(unsigned char b)
    {
        state_ = State::Ground;
        switch (b) {
        case '[': state_ = State::Csi; params_.clear(); return;
        case ']': case 'P': case '_': case '^': state_ = State::String; return;
        case '(': case ')': case '*': case '+': state_ = State::Charset; return;
        case '7': saved_row_ = row_; saved_col_ = col_; return;
        case '8': MoveTo(saved_row_, saved_col_); return;
        case 'D': LineFeed(); return;
        case 'E': col_ = 0; LineFeed(); return;
        case 'M': ReverseIndex(); return;
        case 'c': *this = VtReplay(columns_, rows_); return;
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

    // The n-th parameter, or the default when it is missing or 0.
    int Param(std::size_t n, int otherwise) const
    {
        std::vector<int> values{0};
        for (char c : params_) {
            if (c == ';' || c == ':') values.push_back(0);
            else if (c >= '0' && c <= '9' && values.back() < 100000) values.back() = values.back() * 10 + (c - '0');
        }
        return n < values.size() && values[n] != 0 ? values[n] : otherwise;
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
            for (int i = Param(0, 1); i > 0 && !last_.empty(); --i) Print(last_);
            break;
        case 'r':
            top_ = std::clamp(Param(0, 1) - 1, 0, rows_ - 1);
            bottom_ = std::clamp(Param(1, rows_) - 1, top_, rows_ - 1);
            MoveTo(0, 0);
            break;
        case 's': saved_row_ = row_; saved_col_ = col_; break;
        case 'u': MoveTo(saved_row_, saved_col_); break;
        case 'm': case 'h': case 'l': case 't': case 'n': case 'c': break;  // no character changes
        default: unknown_.push_back("CSI " + params_ + static_cast<char>(b)); break;
        }
    }

    int columns_;
    int rows_;
    std::vector<std::string> cells_;  // one UTF-8 character each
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
    std::string last_;
    std::vector<std::string> unknown_;
};
