#include "platform/key_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "platform/cp437.h"

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Cr = 0x0D;
constexpr std::uint8_t Lf = 0x0A;

KeyPress Extended(std::uint8_t scan)
{
    return {0, scan};
}

const KeyPress EnterKey{13, Scan::Enter};
const KeyPress EscKey{27, Scan::Esc};
const KeyPress BackspaceKey{8, Scan::Backspace};
constexpr std::uint8_t CtrlV = 0x16;

// The key of a cursor-block or function-key final letter, shared by the
// CSI and SS3 forms; 0 when the letter names no key.
std::uint8_t LetterScan(std::uint8_t final)
{
    switch (final) {
    case 'A': return Scan::Up;
    case 'B': return Scan::Down;
    case 'C': return Scan::Right;
    case 'D': return Scan::Left;
    case 'H': return Scan::Home;
    case 'F': return Scan::End;
    case 'P': return Scan::F1;
    case 'Q': return Scan::F2;
    case 'R': return Scan::F3;
    case 'S': return Scan::F4;
    default: return 0;
    }
}

// The key of "ESC [ n ~"; 0 when n names no key.
std::uint8_t TildeScan(unsigned n)
{
    switch (n) {
    case 1: case 7: return Scan::Home;
    case 2: return Scan::Ins;
    case 3: return Scan::Del;
    case 4: case 8: return Scan::End;
    case 5: return Scan::PgUp;
    case 6: return Scan::PgDn;
    case 11: return Scan::F1;
    case 12: return Scan::F2;
    case 13: return Scan::F3;
    case 14: return Scan::F4;
    case 15: return Scan::F5;
    case 17: return Scan::F6;
    case 18: return Scan::F7;
    case 19: return Scan::F8;
    case 20: return Scan::F9;
    case 21: return Scan::F10;
    case 23: return Scan::F11;
    case 24: return Scan::F12;
    default: return 0;
    }
}

void PushTyped(char32_t cp, std::vector<KeyPress>& out)
{
    const int b = UnicodeToCp437(cp);
    if (b > 0) out.push_back({static_cast<std::uint8_t>(b), 0});
}

// The first byte of a UTF-8 character: its length and its bits; false for a
// continuation byte or a byte that never starts a character.
bool Utf8Lead(std::uint8_t b, std::uint8_t& total, char32_t& cp)
{
    if (b >= 0xC2 && b <= 0xDF) {
        total = 2;
        cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        total = 3;
        cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        total = 4;
        cp = b & 0x07u;
    } else {
        return false;
    }
    return true;
}

// A whole UTF-8 character of total bytes that is neither overlong, a
// surrogate nor beyond Unicode.
bool Utf8Valid(char32_t cp, std::uint8_t total)
{
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= Least[total] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// One more of what a paste counts, however long the paste.
void CountOne(std::uint32_t& count)
{
    if (count < UINT32_MAX) ++count;
}

// The marks a terminal puts around a paste in bracketed paste mode.
constexpr std::string_view PasteStart = "\x1b[200~";
constexpr std::string_view PasteEnd = "\x1b[201~";

}  // namespace

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {}

void KeyDecoder::Feed(std::string_view bytes, std::vector<KeyPress>& out)
{
    // A CR and an LF are one Enter only when they come in one read: an LF
    // typed later (Ctrl+J) is a key of its own.
    lastWasCr_ = false;
    for (const char c : bytes) Step(static_cast<std::uint8_t>(c), out);
}

bool KeyDecoder::Pending() const
{
    return state_ != State::Ground;
}

bool KeyDecoder::ReportAwaited() const
{
    return mouseReports_ && ((state_ == State::Csi && SgrMouseParams()) || state_ == State::X10Mouse);
}

bool KeyDecoder::EscapeHeld() const
{
    if (ReportAwaited()) return false;
    return state_ == State::Esc || state_ == State::Csi || state_ == State::Ss3 || state_ == State::CsiBracket ||
           state_ == State::X10Mouse;
}

void KeyDecoder::Timeout(std::vector<KeyPress>& out)
{
    if (ReportAwaited()) return;  // the rest of the report is on its way
    switch (state_) {
    case State::Esc:
        out.push_back(EscKey);
        state_ = State::Ground;
        break;
    case State::Csi:
        // Part of the answer to a question: never typed.
        if (positionAsked_ && PositionReportParams(false)) {
            state_ = State::Ground;
            break;
        }
        Typed('[', out);
        break;
    case State::Ss3: Typed('O', out); break;
    case State::CsiBracket:
        paramLen_ = 0;
        overlong_ = false;
        Typed('[', out);
        out.push_back({'[', 0});
        break;
    case State::X10Mouse: state_ = State::Ground; break;  // cut short: dropped
    case State::Ground:
    case State::Utf8:
    case State::Paste: break;
    }
    lastWasCr_ = false;
}

void KeyDecoder::Typed(std::uint8_t introducer, std::vector<KeyPress>& out)
{
    // Terminals send their sequences whole, so one that stops short (a byte
    // cannot continue it, or nothing more comes) was typed: Esc, the
    // introducer and the parameter characters are keys of their own. One too
    // long to have been typed is dropped.
    state_ = State::Ground;
    if (overlong_) return;
    if (introducer == '[' && SgrMouseParams()) return;  // a mouse report cut short
    out.push_back(EscKey);
    out.push_back({introducer, 0});
    for (std::size_t i = 0; i < paramLen_; ++i) out.push_back({static_cast<std::uint8_t>(params_[i]), 0});
}

void KeyDecoder::BreakOff(std::uint8_t introducer, std::uint8_t b, std::vector<KeyPress>& out)
{
    Typed(introducer, out);
    Ground(b, false, out);
}

void KeyDecoder::Step(std::uint8_t b, std::vector<KeyPress>& out)
{
    const bool afterCr = lastWasCr_;
    lastWasCr_ = false;
    switch (state_) {
    case State::Ground:
        Ground(b, afterCr, out);
        return;

    case State::Esc:
        if (b == Esc) {
            out.push_back(EscKey);  // the second ESC may start a sequence of its own
        } else if (b == '[') {
            state_ = State::Csi;
            paramLen_ = 0;
            overlong_ = false;
        } else if (b == 'O') {
            state_ = State::Ss3;
            paramLen_ = 0;
            overlong_ = false;
        } else {
            // No sequence starts so: the Esc key, then that byte's own key.
            out.push_back(EscKey);
            state_ = State::Ground;
            Ground(b, false, out);
        }
        return;

    case State::Csi:
        if (b == '[' && paramLen_ == 0) {  // the Linux console's F1-F5: ESC [ [ A..E
            state_ = State::CsiBracket;
        } else if (b == 'M' && paramLen_ == 0) {  // an X10 mouse report: three bytes follow
            state_ = State::X10Mouse;
            x10Len_ = 0;
        } else if ((b >= 0x40 && b <= 0x7E) || b == '$') {  // rxvt ends its Shift forms with '$'
            state_ = State::Ground;
            if (!overlong_) FinishCsi(b, out);
        } else if (b >= 0x20 && b <= 0x3F) {
            if (paramLen_ < MaxParams)
                params_[paramLen_++] = static_cast<char>(b);
            else
                overlong_ = true;
        } else {
            BreakOff('[', b, out);
        }
        return;

    case State::CsiBracket:
        state_ = State::Ground;
        if (b >= 'A' && b <= 'E') {
            out.push_back(Extended(static_cast<std::uint8_t>(Scan::F1 + (b - 'A'))));
        } else {  // not a console function key: typed
            out.push_back(EscKey);
            out.push_back({'[', 0});
            out.push_back({'[', 0});
            Ground(b, false, out);
        }
        return;

    case State::Ss3:
        if (b >= 0x20 && b <= 0x3F) {
            if (paramLen_ < MaxParams)
                params_[paramLen_++] = static_cast<char>(b);
            else
                overlong_ = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            state_ = State::Ground;
            if (!overlong_) FinishSs3(b, out);
        } else {
            BreakOff('O', b, out);
        }
        return;

    case State::X10Mouse:
        // Any byte: the terminal sends each value plus 32, whatever it is.
        x10_[x10Len_++] = b;
        if (x10Len_ == x10_.size()) {
            state_ = State::Ground;
            FinishX10Mouse(out);
        }
        return;

    case State::Utf8:
        if ((b & 0xC0) != 0x80) {
            state_ = State::Ground;  // the character broke off: drop what came of it
            Ground(b, false, out);
            return;
        }
        cp_ = (cp_ << 6) | (b & 0x3Fu);
        if (--need_ > 0) return;
        state_ = State::Ground;
        if (Utf8Valid(cp_, total_)) PushTyped(cp_, out);
        return;

    case State::Paste:
        PasteStep(b, out);
        return;
    }
}

void KeyDecoder::PasteStep(std::uint8_t b, std::vector<KeyPress>& out)
{
    // An ESC may begin the end mark; it and what follows are held until they
    // make a mark or cannot. A start mark inside a paste is dropped: the
    // paste goes on to its end mark.
    if (pasteHeld_.empty()) {
        if (b == Esc) {
            pasteHeld_.push_back(static_cast<char>(b));
        } else {
            PasteByte(b);
        }
        return;
    }
    pasteHeld_.push_back(static_cast<char>(b));
    if (pasteHeld_ == PasteEnd) {
        pasteHeld_.clear();
        if (need_ > 0) CountOne(paste_.untypable);  // a character cut off by the mark
        need_ = 0;
        state_ = State::Ground;
        KeyPress k = Extended(Scan::Paste);
        k.paste = std::move(paste_);
        paste_ = PasteText{};
        out.push_back(std::move(k));
        return;
    }
    if (pasteHeld_ == PasteStart) {
        pasteHeld_.clear();
        return;
    }
    if (PasteEnd.starts_with(pasteHeld_) || PasteStart.starts_with(pasteHeld_)) return;
    // No mark: the held bytes are text, and the last one is looked at anew
    // (it may be an ESC).
    std::string held;
    held.swap(pasteHeld_);
    held.pop_back();
    for (const char c : held) PasteByte(static_cast<std::uint8_t>(c));
    PasteStep(b, out);
}

void KeyDecoder::PasteByte(std::uint8_t b)
{
    // Characters are decoded as typed ones are; a broken or invalid UTF-8
    // character counts as one that cannot be typed.
    if (need_ > 0) {
        if ((b & 0xC0) == 0x80) {
            cp_ = (cp_ << 6) | (b & 0x3Fu);
            if (--need_ == 0) {
                if (Utf8Valid(cp_, total_)) {
                    PasteChar(cp_);
                } else {
                    CountOne(paste_.untypable);
                }
            }
            return;
        }
        need_ = 0;
        CountOne(paste_.untypable);
    }
    if (b < 0x80 || !utf8_) {
        PasteChar(b);  // ASCII, or ISO-8859-1, where the byte is the code point
    } else if (Utf8Lead(b, total_, cp_)) {
        need_ = static_cast<std::uint8_t>(total_ - 1);
    } else {
        CountOne(paste_.untypable);
    }
}

void KeyDecoder::PasteChar(char32_t cp)
{
    // Control characters stay in the text as they came: whoever takes the
    // paste decides what they mean.
    const bool control = cp < 0x20 || cp == 0x7F;
    int byte = static_cast<int>(cp);
    if (!control) {
        byte = UnicodeToCp437(cp);
        if (byte <= 0) {
            CountOne(paste_.untypable);
            return;
        }
    }
    if (paste_.text.size() < PasteText::PasteKept) {
        paste_.text.push_back(static_cast<char>(byte));
    } else if (!control) {
        CountOne(paste_.left_out);
    }
}

void KeyDecoder::Ground(std::uint8_t b, bool afterCr, std::vector<KeyPress>& out)
{
    switch (b) {
    case 0: return;
    case Esc: state_ = State::Esc; return;
    case Cr:
        out.push_back(EnterKey);
        lastWasCr_ = true;
        return;
    case Lf:
        if (!afterCr) out.push_back(EnterKey);  // CR LF is one Enter
        return;
    case 0x08:
    case 0x7F: out.push_back(BackspaceKey); return;
    case 0x09: out.push_back(Extended(Scan::Down)); return;  // Tab: to the next field or line
    case CtrlV: out.push_back(Extended(Scan::Ins)); return;  // for keyboards without Insert
    default: break;
    }
    if (b < 0x80) {
        out.push_back({b, 0});
    } else if (!utf8_) {
        PushTyped(b, out);  // ISO-8859-1: the byte is the code point
    } else {
        StartUtf8(b);
    }
}

void KeyDecoder::StartUtf8(std::uint8_t b)
{
    state_ = State::Ground;
    if (!Utf8Lead(b, total_, cp_)) return;  // a continuation byte or a byte that never starts a character
    need_ = static_cast<std::uint8_t>(total_ - 1);
    state_ = State::Utf8;
}

bool KeyDecoder::PositionReportParams(bool whole) const
{
    // The row's digits, ';', the column's digits; or the start of that from
    // a digit on, for a report cut short.
    std::size_t separators = 0;
    std::size_t digits[2] = {0, 0};
    for (std::size_t i = 0; i < paramLen_; ++i) {
        if (params_[i] == ';') {
            if (++separators > 1) return false;
        } else if (params_[i] >= '0' && params_[i] <= '9') {
            ++digits[separators];
        } else {
            return false;
        }
    }
    if (!whole) return digits[0] > 0;
    return separators == 1 && digits[0] > 0 && digits[1] > 0;
}

std::optional<CursorPosition> KeyDecoder::TakePositionReport()
{
    std::optional<CursorPosition> p = position_;
    position_.reset();
    return p;
}

void KeyDecoder::FinishCsi(std::uint8_t final, std::vector<KeyPress>& out)
{
    if (final == 'R' && positionAsked_ && PositionReportParams(true)) {
        CursorPosition p;
        int* field = &p.row;
        for (std::size_t i = 0; i < paramLen_; ++i) {
            if (params_[i] == ';') field = &p.column;
            else if (*field < 10000) *field = *field * 10 + (params_[i] - '0');
        }
        positionAsked_ = false;
        position_ = p;
        return;
    }
    if (SgrMouseParams()) {
        if (final == 'M' || final == 'm') FinishSgrMouse(final, out);
        return;
    }
    // Parameters: decimal numbers separated by ';'. Private markers
    // (< = > ?), sub-parameters and intermediates mark reports, not keys.
    unsigned nums[2] = {0, 0};
    std::size_t count = 0;
    bool digits = false;
    for (std::size_t i = 0; i < paramLen_; ++i) {
        const char c = params_[i];
        if (c >= '0' && c <= '9') {
            if (count < 2 && nums[count] < 1000) nums[count] = nums[count] * 10 + static_cast<unsigned>(c - '0');
            digits = true;
        } else if (c == ';') {
            ++count;
        } else {
            return;
        }
    }
    const unsigned n = nums[0];
    if (final == '~' && n == 200 && count == 0) {  // a paste begins
        state_ = State::Paste;
        paste_ = PasteText{};
        pasteHeld_.clear();
        need_ = 0;
        return;
    }
    std::uint8_t scan = 0;
    switch (final) {
    case '~':
    case '$':  // rxvt's Shift, Ctrl and Ctrl+Shift forms of the same keys
    case '^':
    case '@':
        scan = TildeScan(n);
        break;
    case 'Z':  // back tab (Shift+Tab): to the field or line before
        if (n <= 1) scan = Scan::Up;
        break;
    default:  // "ESC [ A" and "ESC [ 1 ; m A": a letter key, maybe with modifiers
        if (n == 1 || !digits) scan = LetterScan(final);
        break;
    }
    if (scan != 0) out.push_back(Extended(scan));
}

void KeyDecoder::FinishSs3(std::uint8_t final, std::vector<KeyPress>& out)
{
    // Any parameters are modifiers: the unmodified key counts.
    if (final == 'M') {
        out.push_back(EnterKey);
    } else if (final >= 'j' && final <= 'y') {
        static constexpr std::string_view Keypad = "*+,-./0123456789";
        out.push_back({static_cast<std::uint8_t>(Keypad[final - 'j']), 0});
    } else if (const std::uint8_t scan = LetterScan(final); scan != 0) {
        out.push_back(Extended(scan));
    }
}

void KeyDecoder::FinishSgrMouse(std::uint8_t final, std::vector<KeyPress>& out)
{
    // "ESC [ < button ; column ; row M" (press) or "m" (release); any other
    // form is dropped. Positions beyond 65535 are kept as 65535, off any
    // screen.
    constexpr unsigned Most = 65535;
    unsigned nums[3] = {0, 0, 0};
    std::size_t count = 0;
    bool digits = false;
    for (std::size_t i = 1; i < paramLen_; ++i) {
        const char c = params_[i];
        if (c >= '0' && c <= '9') {
            nums[count] = std::min(Most, nums[count] * 10 + static_cast<unsigned>(c - '0'));
            digits = true;
        } else if (c == ';' && digits && count < 2) {
            ++count;
            digits = false;
        } else {
            return;
        }
    }
    if (count != 2 || !digits) return;
    KeyPress k = Extended(Scan::Mouse);
    k.mouse.button = MouseButtonOf(nums[0], k.mouse.motion);
    k.mouse.release = final == 'm';
    // Code 3 names no button: movement without one (mode 1003) or, pressed,
    // no button of ours.
    if (k.mouse.button == MouseButton::None && !k.mouse.motion && !k.mouse.release)
        k.mouse.button = MouseButton::Other;
    k.mouse.column = static_cast<std::uint16_t>(nums[1]);
    k.mouse.row = static_cast<std::uint16_t>(nums[2]);
    out.push_back(k);
}

void KeyDecoder::FinishX10Mouse(std::vector<KeyPress>& out)
{
    // Each byte is its value plus 32; a byte below 33 gives position 0 (a
    // terminal past the form's 223 columns), which no screen has.
    const auto value = [](std::uint8_t b) { return b > 32 ? b - 32 : 0; };
    KeyPress k = Extended(Scan::Mouse);
    if (x10_[0] < 32) {
        k.mouse.button = MouseButton::Other;
    } else {
        k.mouse.button = MouseButtonOf(static_cast<unsigned>(x10_[0] - 32), k.mouse.motion);
        k.mouse.release = k.mouse.button == MouseButton::None;  // X10 tells a release, not its button
    }
    k.mouse.column = static_cast<std::uint16_t>(value(x10_[1]));
    k.mouse.row = static_cast<std::uint16_t>(value(x10_[2]));
    out.push_back(k);
}
