// Turns the bytes a terminal sends into PC key presses: ordinary keys carry
// their CP437 character, cursor and function keys character 0 and their PC
// scan code. Knows what xterm, tmux/screen, the Linux console, VT220-style
// terminals and PuTTY send, in normal and application cursor/keypad modes.
// Mouse reports, in xterm's SGR form and the old X10 form, become mouse keys
// (Scan::Mouse) carrying the report, with the terminal's column and row. A
// bracketed paste ("ESC [ 200 ~", the text, "ESC [ 201 ~") becomes one paste
// key (Scan::Paste) carrying the text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

// Where a terminal says its cursor is, counted from 1.
struct CursorPosition {
    int row = 0;
    int column = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

class KeyDecoder {
public:
    // utf8=false: bytes from 0x80 up are ISO-8859-1 characters.
    explicit KeyDecoder(bool utf8);

    // Whether the terminal was asked for mouse reports. A report begun while
    // it was ("ESC [ <", "ESC [ M") is waited for to its end however slowly
    // the rest comes: no part of it is ever typed. Otherwise a report cut
    // short is dropped when the escape delay passes (a report cannot come,
    // and "ESC [ M" is a function key on some keyboards).
    void SetMouseReports(bool on) { mouseReports_ = on; }

    // Decodes bytes as they arrive; complete keys are appended to out. An
    // unfinished sequence (a lone ESC, "ESC [", part of a UTF-8 character) is
    // kept for the next call, so a sequence may be split anywhere. There are
    // no Alt keys: ESC followed by a byte that starts no sequence is the Esc
    // key and then that byte's key. A CR and an LF make one Enter only within
    // one call.
    //
    // Keys of today's keyboards are given as the PC keys they stand for: Tab
    // is Down, Shift+Tab Up, and Ctrl+V Insert (for keyboards without one).
    void Feed(std::string_view bytes, std::vector<KeyPress>& out);

    // Bytes of an unfinished sequence are held.
    bool Pending() const;

    // A lone ESC or an unfinished escape sequence ("ESC [", "ESC O 5") is
    // held: the next byte decides what it is, or the escape delay passing
    // makes it the keys typed. A paste, and a mouse report begun while the
    // terminal reports the mouse, are not: they wait for their end.
    bool EscapeHeld() const;

    // No further byte came within the escape delay: a held lone ESC becomes
    // the Esc key, an unfinished sequence the keys typed (Esc, then "[" and
    // the rest; Alt+[ on many terminals). A mouse report cut short is
    // dropped: no part of one is ever typed. Part of a UTF-8 character, a
    // paste and a report the terminal was asked for stay held. Harmless when
    // nothing is held.
    void Timeout(std::vector<KeyPress>& out);

    // The program has asked the terminal where its cursor is (DSR 6): the
    // next "ESC [ row ; column R" is the answer, never a key, whenever it
    // comes; one that comes after the asker stopped waiting is dropped all
    // the same. Without a question outstanding the same bytes are keys
    // (Shift+F3 on some terminals).
    void ExpectPositionReport() { positionAsked_ = true; }
    // The answer, once it has come; given once.
    std::optional<CursorPosition> TakePositionReport();

    // From now on bytes from 0x80 up are UTF-8 (true) or ISO-8859-1.
    void SetUtf8(bool utf8) { utf8_ = utf8; }

private:
    enum class State : std::uint8_t { Ground, Esc, Csi, CsiBracket, Ss3, Utf8, X10Mouse, Paste };

    void Step(std::uint8_t b, std::vector<KeyPress>& out);
    void Ground(std::uint8_t b, bool afterCr, std::vector<KeyPress>& out);
    void StartUtf8(std::uint8_t b);
    void Typed(std::uint8_t introducer, std::vector<KeyPress>& out);
    void BreakOff(std::uint8_t introducer, std::uint8_t b, std::vector<KeyPress>& out);
    void FinishCsi(std::uint8_t final, std::vector<KeyPress>& out);
    void FinishSs3(std::uint8_t final, std::vector<KeyPress>& out);
    void FinishSgrMouse(std::uint8_t final, std::vector<KeyPress>& out);
    void FinishX10Mouse(std::vector<KeyPress>& out);
    bool SgrMouseParams() const { return paramLen_ > 0 && params_[0] == '<'; }
    bool PositionReportParams(bool whole) const;
    bool ReportAwaited() const;
    void PasteStep(std::uint8_t b, std::vector<KeyPress>& out);
    void PasteByte(std::uint8_t b);
    void PasteChar(char32_t cp);

    // Parameter and intermediate bytes of a CSI or SS3 sequence; a longer
    // sequence is consumed to its end and dropped.
    static constexpr std::size_t MaxParams = 32;

    bool utf8_;
    State state_ = State::Ground;
    bool lastWasCr_ = false;
    std::array<char, MaxParams> params_{};
    std::size_t paramLen_ = 0;
    bool overlong_ = false;
    char32_t cp_ = 0;          // UTF-8 character being assembled
    std::uint8_t need_ = 0;    // continuation bytes still to come
    std::uint8_t total_ = 0;   // length of the character in bytes
    std::array<std::uint8_t, 3> x10_{};  // button, column and row bytes of an X10 report
    std::size_t x10Len_ = 0;
    bool positionAsked_ = false;
    std::optional<CursorPosition> position_;
    bool mouseReports_ = false;
    PasteText paste_;        // the paste being gathered
    std::string pasteHeld_;  // the start of what may be a paste marker
};
