// Feeds arbitrary bytes to the key decoder as a terminal's input (keys,
// pastes, terminal answers, mouse reports, line noise). Checks that every key
// it gives is a key of the PC keyboard, a well-formed mouse report or a paste
// of bounded text, and that how the bytes are cut into reads changes
// nothing: all in one read, one byte a read, every cut into two reads (short
// inputs), and reads cut by a pattern from the data, also with the escape
// delay passing between them wherever no Esc or escape sequence is held. A CR
// and the LF after it are never cut apart: they are one Enter only within
// one read.
//
// With bit 1 of byte 0 set, the program has asked where the cursor is (DSR
// 6) before the input: the first cursor position report ("ESC [ row ;
// column R") among the keys is its answer, however the reads cut it, and
// the keys are those of the same input unasked, but for that report (the
// F3 key on some terminals, when its row is 1).
//
// Data: byte 0 picks the character set (bit 0 set: ISO-8859-1, else UTF-8),
// whether the position was asked (bit 1) and whether the terminal was asked
// for mouse reports (bit 2), bytes 1 to 4 give the lengths of the reads in
// turn (1 to 16 bytes each), the rest is the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using Keys = std::vector<KeyPress>;

constexpr std::size_t HeaderSize = 5;
constexpr std::size_t AllCutsUpTo = 256;

bool ValidKey(const KeyPress& k)
{
    // A mouse report names a button, or is a release or a movement; any
    // other key carries no report.
    if (IsPaste(k)) return k.mouse == MouseReport{} && k.paste.text.size() <= PasteText::PasteKept;
    if (!(k.paste == PasteText{})) return false;
    if (IsMouse(k)) return k.mouse.button != MouseButton::None || k.mouse.release || k.mouse.motion;
    if (!(k.mouse == MouseReport{})) return false;
    if (k.scan == 0) return k.ch != 0;
    if (k.ch != 0) {
        return (k.ch == 13 && k.scan == Scan::Enter) || (k.ch == 27 && k.scan == Scan::Esc) ||
               (k.ch == 8 && k.scan == Scan::Backspace);
    }
    const std::uint8_t s = k.scan;
    return (s >= Scan::F1 && s <= Scan::F10) || s == Scan::F11 || s == Scan::F12 || s == Scan::Home ||
           s == Scan::Up || s == Scan::PgUp || s == Scan::Left || s == Scan::Right || s == Scan::End ||
           s == Scan::Down || s == Scan::PgDn || s == Scan::Ins || s == Scan::Del;
}

struct Result {
    Keys keys;
    bool pending;
    bool escapeHeld;
    std::optional<CursorPosition> report;
};

Result Finish(KeyDecoder& d, Keys keys)
{
    const bool pending = d.Pending();
    const bool held = d.EscapeHeld();
    return {std::move(keys), pending, held, d.TakePositionReport()};
}

void Same(const Result& a, const Result& b)
{
    if (a.keys != b.keys || a.pending != b.pending || a.escapeHeld != b.escapeHeld || a.report != b.report)
        __builtin_trap();
}

// Where a read may end: anywhere but between a CR and the LF after it.
std::size_t CutLength(std::string_view input, std::size_t pos, std::size_t n)
{
    n = std::min(n, input.size() - pos);
    if (pos + n < input.size() && input[pos + n - 1] == '\r' && input[pos + n] == '\n') ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderSize) return 0;
    const bool utf8 = (data[0] & 1) == 0;
    const bool asked = (data[0] & 2) != 0;
    const bool reports = (data[0] & 4) != 0;
    const auto fresh = [utf8, asked, reports] {
        KeyDecoder d(utf8);
        if (asked) d.ExpectPositionReport();
        d.SetMouseReports(reports);
        return d;
    };
    std::size_t pattern[4];
    for (std::size_t i = 0; i < 4; ++i) pattern[i] = 1 + data[1 + i] % 16;
    const std::string_view input(reinterpret_cast<const char*>(data) + HeaderSize, size - HeaderSize);

    KeyDecoder whole = fresh();
    Keys keys;
    whole.Feed(input, keys);
    const Result one = Finish(whole, keys);
    if (one.report && !asked) __builtin_trap();

    if (asked) {  // the same input unasked: the same keys, the answer apart
        KeyDecoder unasked(utf8);
        Keys plain;
        unasked.Feed(input, plain);
        bool same = plain == one.keys;
        if (!same && one.report && plain.size() == one.keys.size() + 1) {
            for (std::size_t i = 0; i < plain.size() && !same; ++i) {
                if (plain[i] != KeyPress{0, Scan::F3}) continue;
                Keys without = plain;
                without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
                same = without == one.keys;
            }
        }
        if (!same) __builtin_trap();
    }
    for (const KeyPress& k : one.keys)
        if (!ValidKey(k)) __builtin_trap();
    if (one.keys.size() > input.size()) __builtin_trap();  // every key takes a byte at least
    // A mouse report takes six bytes at least ("ESC [ M" and three), a
    // paste twelve (its two marks).
    std::size_t least = 0;
    for (const KeyPress& k : one.keys) least += IsMouse(k) ? 6 : IsPaste(k) ? 12 : 0;
    if (least > input.size()) __builtin_trap();

    {  // one byte a read
        KeyDecoder d = fresh();
        Keys out;
        for (std::size_t i = 0; i < input.size();) {
            const std::size_t n = CutLength(input, i, 1);
            d.Feed(input.substr(i, n), out);
            i += n;
        }
        Same(one, Finish(d, out));
    }

    if (input.size() <= AllCutsUpTo) {  // every cut into two reads
        for (std::size_t cut = 1; cut < input.size(); ++cut) {
            if (input[cut - 1] == '\r' && input[cut] == '\n') continue;
            KeyDecoder d = fresh();
            Keys out;
            d.Feed(input.substr(0, cut), out);
            d.Feed(input.substr(cut), out);
            Same(one, Finish(d, out));
        }
    }

    // Reads cut by the pattern; the second decoder also sees the escape delay
    // pass after each read that leaves no Esc or escape sequence held.
    {
        KeyDecoder d = fresh();
        KeyDecoder waited = fresh();
        Keys out;
        Keys outWaited;
        std::size_t turn = 0;
        for (std::size_t pos = 0; pos < input.size();) {
            const std::string_view piece = input.substr(pos, CutLength(input, pos, pattern[turn++ % 4]));
            pos += piece.size();
            d.Feed(piece, out);
            waited.Feed(piece, outWaited);
            if (!waited.EscapeHeld()) waited.Timeout(outWaited);
        }
        Same(one, Finish(d, out));
        if (outWaited != one.keys) __builtin_trap();
    }

    // The escape delay at the end: what is held becomes the keys typed (at
    // least an Esc, unless too long to have been typed), and nothing else is
    // held afterwards.
    Keys tail;
    whole.Timeout(tail);
    if (one.escapeHeld) {
        if (whole.Pending()) __builtin_trap();
        if (!tail.empty() && tail[0].scan != Scan::Esc) __builtin_trap();
        for (const KeyPress& k : tail)
            if (!ValidKey(k)) __builtin_trap();
    } else {
        if (!tail.empty() || whole.Pending() != one.pending) __builtin_trap();
    }
    return 0;
}
